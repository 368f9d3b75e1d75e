// A preview on its way into the searchable page's data: what the preview appends goes on
// as a field (searchable_page::AppendField), and past kDataPreviewCharacters characters of
// its lines it is cut with "…" and takes nothing more, so that the preview stops reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "indexing/page_output.h"
#include "indexing/page_text.h"

namespace brenfold {

class PreviewField final : public PageOutput {
 public:
  // `text` is scratch, kept from preview to preview; `page_text` tells the page's code
  // page, in which characters are counted.
  PreviewField(const PageText& page_text, PageOutput& data, std::string& text)
      : page_text_(page_text), data_(data), text_(text) {
    text_.clear();
  }
  std::string& text() override { return text_; }
  void Spill() override;
  // Its offsets are those of the data, which a piece reaches only as it is spilled.
  std::uint64_t offset() const override { return data_.offset(); }
  void TakeBackTo(std::uint64_t offset) override;
  bool Stopped() const override { return cut_ || data_.Stopped(); }

  // Ends the field once the preview is written.
  void Finish();

 private:
  // Where in `text` the character past the bound begins; npos when the bound is not passed.
  std::size_t CutPosition(std::string_view text);

  const PageText& page_text_;
  PageOutput& data_;
  std::string& text_;
  std::size_t characters_ = 0;  // of the lines so far, line ends aside
  // Line ends not yet handed on: a cut at the next line's start takes the last one back,
  // so that the mark ends the line before.
  std::size_t held_line_ends_ = 0;
  bool cut_ = false;
};

}  // namespace brenfold
