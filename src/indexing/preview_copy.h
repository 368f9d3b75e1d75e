// A copy of the preview the page's form writes for an entry: the lists take an entry's
// preview from the page's own, without reading or decoding the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "indexing/page_output.h"

namespace brenfold {

// The preview of one entry as page text (PageText's, "<br>" after each line).
struct PreviewCopy {
  // More than a list's preview can take (kDataPreviewCharacters of any character, in any
  // code page, as numeric references).
  static constexpr std::size_t kKeptBytes = 16 * 1024;
  std::string text;     // its first kKeptBytes
  bool cut = false;     // there was more
  bool opened = false;  // the file was opened for it
  std::string charset;  // what the text was read in (FileEncoding::charset)
};

// Page output that also copies what is appended to it into `copy` (its first `bound` bytes,
// `cut` set where there was more), as it is spilled; taking text back takes the copy back
// too (a preview takes back all it wrote, or nothing).
class CopiedOutput final : public PageOutput {
 public:
  CopiedOutput(PageOutput& out, std::string& copy, bool* cut = nullptr,
               std::size_t bound = SIZE_MAX)
      : out_(out), copy_(copy), cut_(cut), bound_(bound), mark_(out.text().size()) {}
  // The list's copy of a preview.
  CopiedOutput(PageOutput& out, PreviewCopy& copy)
      : CopiedOutput(out, copy.text, &copy.cut, PreviewCopy::kKeptBytes) {}
  ~CopiedOutput() override { Copy(); }

  std::string& text() override { return out_.text(); }
  void Spill() override {
    Copy();
    out_.Spill();
    mark_ = out_.text().size();
  }
  std::uint64_t offset() const override { return out_.offset(); }
  void TakeBackTo(std::uint64_t offset) override {
    out_.TakeBackTo(offset);
    copy_.clear();
    if (cut_ != nullptr) *cut_ = false;
    mark_ = out_.text().size();
  }
  bool Stopped() const override { return out_.Stopped(); }

 private:
  void Copy();

  PageOutput& out_;
  std::string& copy_;
  bool* cut_;
  std::size_t bound_;
  std::size_t mark_;  // where the text not yet copied begins
};

}  // namespace brenfold
