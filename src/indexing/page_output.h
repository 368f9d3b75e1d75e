// Where page text goes: the page's own file, or text held for it (a chunk of entries made on
// a worker thread while the page is written). A line has no length limit (a preview of a file
// with a huge one), so nothing gathers a whole line: writers append to text() a piece at a
// time and call Spill() after each piece, when what it holds may be handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brenfold {

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // The text not yet handed on, to append to.
  virtual std::string& text() = 0;
  virtual void Spill() = 0;
  // Where the next byte goes.
  virtual std::uint64_t offset() const = 0;
  // Takes back every byte from `offset` on, whether still held or already handed on.
  virtual void TakeBackTo(std::uint64_t offset) = 0;
  // Takes nothing more: what is being written does not fit and is to be taken back.
  virtual bool Stopped() const = 0;

  // Page lines end in CR LF.
  void EndLine() {
    text() += "\r\n";
    Spill();
  }
  void WriteLine(std::string_view line) {
    std::string& out = text();
    out += line;
    out += "\r\n";
    Spill();
  }
  void WriteLines(std::span<const std::string_view> lines) {
    for (std::string_view line : lines) WriteLine(line);
  }
};

// The page's file, written in large blocks; after the first failure, which fills `error`
// when given, nothing more is written.
class PageFile final : public PageOutput {
 public:
  PageFile(platform::ReplacementFile& file, platform::IoError* error)
      : file_(file), error_(error) {}

  std::string& text() override { return text_; }
  // Hands a full block on, even in the middle of a line.
  void Spill() override;
  std::uint64_t offset() const override { return written_ + text_.size(); }
  void TakeBackTo(std::uint64_t offset) override;
  // The page takes a line of any length, a block at a time.
  bool Stopped() const override { return false; }

  // Text made elsewhere, whole lines.
  void Append(std::string_view text);
  // False once a write has failed: the page is lost, and nothing more is worth working out.
  bool ok() const { return ok_; }
  // Writes what is left and gives the page its name.
  bool Finish();

 private:
  void Flush();

  platform::ReplacementFile& file_;
  platform::IoError* error_;
  std::string text_;
  std::uint64_t written_ = 0;  // bytes handed to the file
  bool ok_ = true;
};

// Page text held in a string: a chunk of entries made on a worker thread, or a preview asked
// for as a string. Past `limit` bytes it stops, and what took it there is to be taken back (a
// chunk's entry is then left to the page's own file).
class HeldText final : public PageOutput {
 public:
  explicit HeldText(std::string& text, std::size_t limit = SIZE_MAX) : text_(text), limit_(limit) {}

  std::string& text() override { return text_; }
  void Spill() override {
    if (text_.size() > limit_) stopped_ = true;
  }
  std::uint64_t offset() const override { return text_.size(); }
  void TakeBackTo(std::uint64_t offset) override;
  bool Stopped() const override { return stopped_; }

 private:
  std::string& text_;
  std::size_t limit_;
  bool stopped_ = false;
};

}  // namespace brenfold
