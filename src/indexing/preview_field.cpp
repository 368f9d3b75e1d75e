#include "indexing/preview_field.h"

#include <string_view>

#include "indexing/preview_bound.h"
#include "indexing/searchable_page.h"

namespace brenfold {

namespace {

constexpr std::string_view kLineEnd = "<br>";  // as the preview ends each line
constexpr std::string_view kCutMark = "&#8230;";

}  // namespace

// Page text is whole characters at every spill: an entity or a reference counts as the one
// character it stands for, a line end as none.
std::size_t PreviewField::CutPosition(std::string_view text) {
  const CodePage& code_page = page_text_.code_page();
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '<' && text.substr(pos, kLineEnd.size()) == kLineEnd) {
      pos += kLineEnd.size();
      continue;
    }
    if (characters_ == kDataPreviewCharacters) return pos;
    ++characters_;
    if (text[pos] == '&') {
      const std::size_t end = text.find(';', pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
    } else if (code_page.is_utf8()) {
      ++pos;
      while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    } else {
      pos += code_page.Next(text, pos).length;
    }
  }
  return std::string_view::npos;
}

void PreviewField::Spill() {
  std::string_view text = text_;
  std::string& data = data_.text();
  const auto hand_on_line_ends = [&] {
    data.append(held_line_ends_, '\t');
    held_line_ends_ = 0;
  };
  if (!cut_) {
    const bool ends_line = text.ends_with(kLineEnd);
    if (ends_line) text.remove_suffix(kLineEnd.size());
    std::size_t cut = CutPosition(text);
    if (cut != std::string_view::npos) {
      if (cut == 0 && held_line_ends_ > 0) --held_line_ends_;
      if (text.substr(0, cut).ends_with(kLineEnd)) cut -= kLineEnd.size();
      hand_on_line_ends();
      searchable_page::AppendField(data, text.substr(0, cut));
      data += kCutMark;
      cut_ = true;
    } else {
      if (!text.empty()) hand_on_line_ends();
      searchable_page::AppendField(data, text);
      if (ends_line) ++held_line_ends_;
    }
  }
  text_.clear();
  data_.Spill();
}

void PreviewField::Finish() {
  // Each line of the field ends in a tab, the cut one too.
  if (cut_) ++held_line_ends_;
  data_.text().append(held_line_ends_, '\t');
  held_line_ends_ = 0;
}

void PreviewField::TakeBackTo(std::uint64_t offset) {
  text_.clear();
  characters_ = 0;
  held_line_ends_ = 0;
  cut_ = false;
  data_.TakeBackTo(offset);
}

}  // namespace brenfold
