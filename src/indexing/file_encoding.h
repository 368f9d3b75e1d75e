// How brenfold reads a file's text for its preview: the character set is chosen from the
// file's first block. A byte-order mark (UTF-8, UTF-16LE, UTF-16BE) decides and is not
// shown; else ASCII or valid UTF-8 is UTF-8; else the platform's detector decides, and
// where it has no confident answer the page's code page does. brenfold-legacy takes the
// bytes as they are.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/text_encoding.h"

namespace brenfold {

struct FileEncoding {
  enum class Text {
    kCodePage,  // text of the page's code page, which goes into the page as it is
    kUtf8,      // UTF-8, read as it is or made by `decoder`
  };
  Text text = Text::kCodePage;
  // What the bytes are decoded from into UTF-8, when they are not UTF-8 already.
  std::unique_ptr<platform::TextDecoder> decoder;
  std::size_t mark_length = 0;  // the byte-order mark's bytes, to skip
  std::string charset;          // as chosen: "UTF-8", "UTF-16LE", a detected name; empty
                                // for the page's code page
};

// Only the block's first `shown_length` bytes, those that the preview may show, need to be
// UTF-8 for the text to count as UTF-8; the detector sees the whole block. `whole_file`: the
// block holds all of the file, so that nothing follows a character that its end cuts off.
FileEncoding ChooseFileEncoding(std::string_view first_block, std::size_t shown_length,
                                bool whole_file, const CodePage& page,
                                platform::CharsetDetector detect);

// The bytes are ASCII or UTF-8; unless `whole`, a character cut off at their end counts,
// since the rest may follow in the next block.
bool IsUtf8Start(std::string_view bytes, bool whole);

// UTF-16 of either byte order into UTF-8, a block at a time; a lone surrogate becomes U+FFFD.
std::unique_ptr<platform::TextDecoder> MakeUtf16Decoder(bool big_endian);

}  // namespace brenfold
