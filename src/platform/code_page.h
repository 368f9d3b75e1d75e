// The narrow code page: the character set of the user's locale, in which the index page
// is stored. Read once at start-up; tests name one instead.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace brenfold {

namespace platform {
class CodePageConverter;
}

class CodePage {
 public:
  // The system's narrow code page (platform/system_locale.h).
  static CodePage FromLocale();
  // A character set by name ("UTF-8", "EUC-JP", "ISO-8859-1", "windows-1252", "Shift_JIS");
  // an unknown name gives UTF-8.
  explicit CodePage(std::string_view charset);
  ~CodePage();
  CodePage(CodePage&&) noexcept;
  CodePage& operator=(CodePage&&) noexcept;

  // The same code page, for another thread: a converter keeps state between calls, so one
  // is used by one thread at a time.
  CodePage Clone() const { return CodePage(charset_); }

  const std::string& charset() const { return charset_; }
  // The name a page declares for this code page, as browsers know it: "UTF-8", "EUC-JP",
  // "ISO-8859-1", "Shift_JIS".
  const std::string& iana_name() const { return iana_name_; }
  bool is_utf8() const { return converter_ == nullptr; }

  // One character of text in this code page, starting at `pos`: its code point, or -1
  // for a byte that starts no valid character, and how many bytes it took (at least 1).
  struct Char {
    int code_point;
    std::size_t length;
  };
  Char Next(std::string_view text, std::size_t pos) const;

  // Appends the code point in this code page; false, appending nothing, when the code
  // page cannot hold it.
  bool Append(std::string& out, char32_t code_point) const;

  // The byte starts a double-byte character, whose second byte may look like ASCII ('\\'
  // in code page 932). Never in UTF-8.
  bool IsLeadByte(unsigned char byte) const;

 private:
  std::string charset_;
  std::string iana_name_;
  std::unique_ptr<platform::CodePageConverter> converter_;  // none for UTF-8
};

// A character set's name as names of character sets are compared: letter case, hyphens
// and underscores aside ("Shift_JIS" and "shift-jis" give "shiftjis").
std::string FoldedCharsetName(std::string_view name);

// One character of UTF-8, as CodePage::Next gives it.
CodePage::Char NextUtf8(std::string_view text, std::size_t pos);
void AppendUtf8(std::string& out, char32_t code_point);

// Text for people (window boxes, terminal lines) is UTF-8; file names and the boxes'
// texts are native bytes. Invalid input becomes U+FFFD on the way in; a character the
// code page cannot hold becomes '?' on the way out.
std::string CodePageToUtf8(const CodePage& code_page, std::string_view bytes);
std::string Utf8ToCodePage(const CodePage& code_page, std::string_view utf8);

}  // namespace brenfold
