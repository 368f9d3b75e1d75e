/*
 * Collects page text in memory, hands it to the page's file in blocks, and can cut both back to an
 * earlier offset.
 */
#include "indexing/page_output.h"

namespace brenfold {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

}  // namespace

void PageFile::Spill() {
  if (text_.size() >= kBlockSize) Flush();
}

void PageFile::TakeBackTo(std::uint64_t offset) {
  // With 100 bytes written and 30 held, offset 110 keeps 10 held bytes; only an offset below 100
  // truncates the file.
  if (offset >= written_) {
    text_.resize(offset - written_);
    return;
  }
  text_.clear();
  if (ok_) ok_ = file_.TruncateTo(offset, error_);
  written_ = offset;
}

void PageFile::Append(std::string_view text) {
  text_ += text;
  Spill();
}

bool PageFile::Finish() {
  Flush();
  return ok_ && file_.Commit(error_);
}

void PageFile::Flush() {
  if (ok_ && !text_.empty()) ok_ = file_.Write(text_.data(), text_.size(), error_);
  written_ += text_.size();
  text_.clear();
}

void HeldText::TakeBackTo(std::uint64_t offset) {
  text_.resize(offset);
  // What is left fits again.
  stopped_ = false;
}

}  // namespace brenfold
