#include "indexing/full_text/transfer_decoding.h"

#include <array>

namespace brenfold::full_text {

namespace {

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

class Identity final : public TransferDecoder {
 public:
  void Data(std::string_view bytes, std::string& out) override { out += bytes; }
  void LineEnd(std::string& out) override { out += '\n'; }
  void End(std::string&) override {}
};

class QuotedPrintable final : public TransferDecoder {
 public:
  void Data(std::string_view bytes, std::string& out) override {
    for (char byte : bytes) {
      const auto c = static_cast<unsigned char>(byte);
      switch (state_) {
        case kText:
          if (c == '=') {
            SpacesAreText(out);
            state_ = kEquals;
          } else if (c == ' ' || c == '\t') {
            Space(byte, out);
          } else {
            SpacesAreText(out);
            out += byte;
          }
          break;
        case kEquals:
          if (HexValue(c) >= 0) {
            high_ = byte;
            state_ = kHex;
          } else if (c == ' ' || c == '\t') {
            // "=" then trailing white space: a soft line break still, as writers pad it.
            spaces_.clear();
            spaces_.push_back('=');
            spaces_.push_back(byte);
            state_ = kSoftBreak;
          } else {
            // No escape: "=" and the byte after it as they are, as RFC 2045 advises.
            out += '=';
            out += byte;
            state_ = kText;
          }
          break;
        case kHex:
          SpacesAreText(out);
          if (HexValue(c) >= 0) {
            out +=
                static_cast<char>(HexValue(static_cast<unsigned char>(high_)) * 16 + HexValue(c));
            state_ = kText;
          } else {
            out += '=';
            out += high_;
            out += byte;
            state_ = kText;
          }
          break;
        case kSoftBreak:
          if (c == ' ' || c == '\t') {
            Space(byte, out);
          } else {
            // Not the line's end after all: "=" and the spaces are text.
            state_ = kText;
            SpacesAreText(out);
            Data(std::string_view(&byte, 1), out);
          }
          break;
      }
    }
  }

  void LineEnd(std::string& out) override {
    // White space at a line's end was added in transport.
    spaces_.clear();
    if (state_ == kEquals || state_ == kSoftBreak) {
      state_ = kText;  // a soft line break
      return;
    }
    if (state_ == kHex) {
      out += '=';
      out += high_;
    }
    state_ = kText;
    out += '\n';
  }

  void End(std::string& out) override {
    spaces_.clear();
    if (state_ == kHex) {
      out += '=';
      out += high_;
    }
    state_ = kText;
  }

 private:
  enum State { kText, kEquals, kHex, kSoftBreak };

  // Spaces wait: at the line's end they go. A long run of them is text.
  void Space(char c, std::string& out) {
    spaces_ += c;
    if (spaces_.size() >= 1024) SpacesAreText(out);
  }
  void SpacesAreText(std::string& out) {
    out += spaces_;
    spaces_.clear();
  }

  State state_ = kText;
  char high_ = 0;
  std::string spaces_;
};

class Base64 final : public TransferDecoder {
 public:
  Base64() {
    values_.fill(-1);
    const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
      values_[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }
  }

  void Data(std::string_view bytes, std::string& out) override {
    if (ended_) return;
    for (char byte : bytes) {
      if (byte == '=') {
        // Padding, which only the end has: what follows is not data (RFC 2045).
        ended_ = true;
        return;
      }
      const int value = values_[static_cast<unsigned char>(byte)];
      if (value < 0) continue;  // line noise, as lenient readers take it
      bits_ = (bits_ << 6) | static_cast<unsigned>(value);
      count_ += 6;
      if (count_ >= 8) {
        count_ -= 8;
        out += static_cast<char>((bits_ >> count_) & 0xFF);
        bits_ &= (1u << count_) - 1;
      }
    }
  }
  void LineEnd(std::string&) override {}
  void End(std::string&) override {}

 private:
  std::array<signed char, 256> values_;
  bool ended_ = false;
  unsigned bits_ = 0;
  int count_ = 0;
};

}  // namespace

std::unique_ptr<TransferDecoder> OpenTransferDecoder(std::string_view mechanism) {
  if (mechanism == "quoted-printable") return std::make_unique<QuotedPrintable>();
  if (mechanism == "base64") return std::make_unique<Base64>();
  return std::make_unique<Identity>();
}

}  // namespace brenfold::full_text
