/*
 * Asks a code page which bytes lead a two-byte character.
 */
#include "platform/path_rules.h"

#include "platform/code_page.h"

namespace brenfold::platform {

PathRules WithLeadBytes(PathRules rules, const CodePage& code_page) {
  // Bytes below 0x80 keep the entries they came with.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    rules.lead_bytes[byte] = code_page.IsLeadByte(static_cast<unsigned char>(byte));
    rules.has_lead_bytes = rules.has_lead_bytes || rules.lead_bytes[byte];
  }
  return rules;
}

}  // namespace brenfold::platform
