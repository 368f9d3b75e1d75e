// How names and file text go into the index page. Names and contents come from outside,
// so nothing of them may act as markup: & < > " become entities everywhere. A link must
// also lead to its file: characters with a meaning in addresses and every non-ASCII byte
// are percent-escaped there, so that links hold ASCII only. In shown text, a character
// the code page cannot hold becomes a numeric character reference instead of a substitute.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "indexing/link_base.h"
#include "indexing/variant.h"
#include "platform/code_page.h"
#include "platform/path_rules.h"

namespace brenfold {

class PageText {
 public:
  PageText(const Variant& variant, const CodePage& code_page,
           const platform::PathRules& path_rules = platform::kNativePathRules);

  // A file name (native bytes) as shown text.
  void AppendName(std::string& out, std::string_view name) const;
  const CodePage& code_page() const { return code_page_; }
  // A line of file text, in the code page, as shown text.
  void AppendFileText(std::string& out, std::string_view text) const;
  // The beginning of a line of file text that goes on after `text`: it stops before a
  // character that may be split at the end of `text`, and answers the bytes it took. The
  // rest belongs in front of what follows.
  std::size_t AppendFileTextPart(std::string& out, std::string_view text) const;
  // The same for file text that is UTF-8 (brenfold's decoded previews), which goes into
  // the page in its code page.
  void AppendUtf8FileText(std::string& out, std::string_view text) const;
  std::size_t AppendUtf8FileTextPart(std::string& out, std::string_view text) const;
  // An entry path as the address of a link.
  void AppendAddress(std::string& out, std::string_view entry_path) const;
  // The whole address of an entry's link, starting from `base`.
  void AppendLink(std::string& out, const LinkBase& base, std::string_view entry_path) const;
  // What AppendLink puts after an entry's folder: its name's part of the address.
  void AppendLinkName(std::string& out, const LinkBase& base, std::string_view name) const;

 private:
  // Names are UTF-8 or, where they read so (platform/name_text.h), code page text; file
  // text is code page text or, decoded, UTF-8.
  enum class Source { kName, kCodePageName, kFileText, kUtf8FileText };
  // Answers the bytes taken: all of `text` when `whole`.
  std::size_t AppendShown(std::string& out, std::string_view text, Source source, bool whole) const;
  void AppendCharacter(std::string& out, char32_t code_point) const;
  // A path in an address; in a URL (`url`) its separators become '/'.
  void AppendPathAddress(std::string& out, std::string_view path, bool url) const;

  const Variant& variant_;
  const CodePage& code_page_;
  // The second byte of a double-byte character is escaped with its first.
  std::array<bool, 256> lead_bytes_;
  // Bytes that go into shown text as they are, for each source.
  std::array<std::array<bool, 256>, 4> unchanged_;
  // ASCII that means nothing in an address, in a relative one and in a URL.
  std::array<std::array<bool, 256>, 2> address_unchanged_;
  char separator_;
  // Names are Unicode to the system but code page bytes here (brenfold-legacy on Windows):
  // a link escapes each character's UTF-8, which is what browsers make of an escape.
  bool utf8_from_code_page_;
};

}  // namespace brenfold
