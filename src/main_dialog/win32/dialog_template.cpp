/*
 * Walks a dialog resource once from front to back and keeps the client size and each control's id
 * and rectangle. Fields that are not needed must still be read or skipped in their stored order,
 * since each position depends on what came before. A read past the end marks the reader as failed
 * for good, so one check after the loop covers the whole walk.
 */
#include "main_dialog/win32/dialog_template.h"

#include <cstdint>
#include <cstring>

namespace brenfold {

namespace {

// Reads the DLGTEMPLATEEX layout: little-endian words, strings of UTF-16 ending in 0, each
// item aligned to 4 bytes.
class Reader {
 public:
  Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Take(2)); }
  std::uint32_t Dword() { return static_cast<std::uint32_t>(Take(4)); }
  short Short() { return static_cast<short>(Word()); }
  // A name or ordinal: 0 for none, 0xFFFF and a number, or a string.
  void SkipNameOrOrdinal() {
    const std::uint16_t first = Word();
    if (first == 0xFFFF) {
      Word();
    } else if (first != 0) {
      // The word already read was the string's first character.
      SkipString();
    }
  }
  void SkipString() {
    // A failed read also returns 0, so an unterminated string cannot loop for ever.
    while (ok_ && Word() != 0) {
    }
  }
  void Skip(std::size_t bytes) {
    if (pos_ + bytes > size_) ok_ = false;
    pos_ += bytes;
  }
  // Counted from the start of the resource: position 30 skips 2 bytes to 32, and 32 skips none.
  void AlignToDword() { Skip((4 - pos_ % 4) % 4); }

 private:
  std::uint64_t Take(std::size_t bytes) {
    if (!ok_ || pos_ + bytes > size_) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    // The first byte is the lowest: 0x34, 0x12 gives 0x1234.
    for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{data_[pos_ + i]} << (8 * i);
    pos_ += bytes;
    return value;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::optional<StoredDialog> ReadStoredDialog(HINSTANCE instance, LPCTSTR name) {
  HRSRC resource = FindResource(instance, name, RT_DIALOG);
  if (resource == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(instance, resource);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  Reader in(static_cast<const unsigned char*>(data), SizeofResource(instance, resource));

  if (in.Word() != 1 || in.Word() != 0xFFFF) return std::nullopt;  // not a DIALOGEX
  in.Dword();                                                      // help id
  in.Dword();                                                      // extended style
  const std::uint32_t style = in.Dword();
  const std::uint16_t count = in.Word();
  in.Short();
  in.Short();
  StoredDialog dialog;
  dialog.client.cx = in.Short();
  dialog.client.cy = in.Short();
  in.SkipNameOrOrdinal();  // menu
  in.SkipNameOrOrdinal();  // class
  in.SkipString();         // caption
  if (style & (DS_SETFONT | DS_SHELLFONT)) {
    in.Word();   // point size
    in.Word();   // weight
    in.Skip(2);  // italic, character set
    in.SkipString();
  }
  // Stops at the first item that runs out of data, whatever count says.
  for (std::uint16_t item = 0; item < count && in.ok(); ++item) {
    in.AlignToDword();
    in.Dword();  // help id
    in.Dword();  // extended style
    in.Dword();  // style
    const short left = in.Short();
    const short top = in.Short();
    const short width = in.Short();
    const short height = in.Short();
    const auto id = static_cast<int>(in.Dword());
    in.SkipNameOrOrdinal();  // class
    in.SkipNameOrOrdinal();  // text
    in.Skip(in.Word());      // creation data
    // Left 10, top 20, width 100 and height 15 are kept as 10, 20, 110, 35.
    dialog.controls.push_back({id, RECT{left, top, left + width, top + height}});
  }
  // An item cut short was added with zeros for its missing numbers; the whole result is dropped
  // here.
  if (!in.ok()) return std::nullopt;
  return dialog;
}

}  // namespace brenfold
