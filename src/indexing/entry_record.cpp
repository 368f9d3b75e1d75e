/*
 * Turns a page entry into plain data for the lists. MakeEntryRecord decodes the entry's path to
 * UTF-8, splits it into folder and name, and copies what was looked up. For a text file whose
 * preview was opened, it then undoes the page's own markup line by line and cuts the result to the
 * lists' bound. The stages build on one another: the name, the folder and the raw form are right
 * only once the separators have become '/'.
 */
#include "indexing/entry_record.h"

#include <algorithm>

#include "indexing/preview_bound.h"
#include "indexing/text_rules.h"
#include "platform/name_text.h"

namespace brenfold {

namespace {

// A backslash is doubled so that one in the name cannot be mistaken for the start of an escape:
// the bytes `a`, `\`, 0xE9 come out as `a\\\xE9`.
std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const CodePage::Char c = NextUtf8(bytes, pos);
    if (c.code_point == '\\') {
      escaped += "\\\\";
    } else if (c.code_point >= 0) {
      escaped.append(bytes, pos, c.length);
    } else {
      const auto byte = static_cast<unsigned char>(bytes[pos]);
      escaped.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    }
    pos += c.length;
  }
  return escaped;
}

// Page text of the preview's lines (in the page's code page, & < > " as entities, other
// characters it cannot hold as numeric references, "<br>" after each line) as UTF-8 lines.
std::vector<std::string> LinesOfPageText(const CodePage& code_page, std::string_view text) {
  std::vector<std::string> lines;
  const auto append_text = [&](std::string& line, std::string_view run) {
    if (code_page.is_utf8()) {
      line += run;
    } else {
      line += CodePageToUtf8(code_page, run);
    }
  };
  while (!text.empty()) {
    // Text after the last "<br>" still makes a line, but a "<br>" at the very end opens no empty
    // one: "a<br>b" and "a<br>b<br>" both give two lines.
    const std::size_t end = std::min(text.find("<br>"), text.size());
    std::string_view rest = text.substr(0, end);
    text.remove_prefix(std::min(end + 4, text.size()));
    std::string& line = lines.emplace_back();
    while (!rest.empty()) {
      const std::size_t amp = std::min(rest.find('&'), rest.size());
      append_text(line, rest.substr(0, amp));
      rest.remove_prefix(amp);
      const std::size_t semicolon = rest.find(';');
      // With no '&' left the line is done; an '&' that no ';' follows ends it too, and what
      // remains of it is dropped.
      if (rest.empty() || semicolon == std::string_view::npos) break;
      const std::string_view entity = rest.substr(1, semicolon - 1);
      rest.remove_prefix(semicolon + 1);
      if (entity == "amp") {
        line += '&';
      } else if (entity == "lt") {
        line += '<';
      } else if (entity == "gt") {
        line += '>';
      } else if (entity == "quot") {
        line += '"';
      } else if (entity.starts_with('#')) {
        // A decimal reference: "#8364" gives U+20AC. stoul throws where no digits follow the '#'.
        AppendUtf8(line, static_cast<char32_t>(std::stoul(std::string(entity.substr(1)))));
      }
    }
  }
  return lines;
}

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character.
bool StartsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), StartsCharacter));
}

// Where the character after the first `count` begins.
std::size_t EndOfCharacters(std::string_view utf8, std::size_t count) {
  for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
    // The count drops at character starts alone, so a cut never splits a character: for "aéb" and
    // 2, the starts at 0 and 1 use up the count, the continuation byte at 2 is passed over, and 3
    // is returned.
    if (StartsCharacter(utf8[pos]) && count-- == 0) return pos;
  }
  return utf8.size();
}

}  // namespace

bool BoundPreviewLines(std::vector<std::string>& lines) {
  std::size_t left = kDataPreviewCharacters;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    const std::size_t characters = CodePoints(line);
    // Line breaks cost nothing, and an empty line fits even when nothing is left.
    if (characters <= left) {
      left -= characters;
      continue;
    }
    // If the first line fills the bound exactly and the second has text, the second is dropped
    // whole and the first gets the ellipsis, rather than a line holding the ellipsis alone. The
    // ellipsis itself comes on top of the bound.
    if (left == 0 && i > 0) {  // the bound falls at the end of the line before
      lines.resize(i);
    } else {
      line.resize(EndOfCharacters(line, left));
      lines.resize(i + 1);
    }
    lines.back() += "\u2026";
    return true;
  }
  return false;
}

EntryRecord MakeEntryRecord(const IndexingContext& context, const PageText& page_text,
                            const PageEntry& entry, const PreviewCopy* preview) {
  const PathRules& rules = context.path_rules;
  const CodePage& code_page = page_text.code_page();
  EntryRecord record;
  // Entry paths begin with a separator.
  std::string_view own = entry.path;
  if (!own.empty() && own.front() == rules.separator) own.remove_prefix(1);
  record.own_path = own;
  // Most paths are UTF-8 already, which reads as it is.
  if (IsValidUtf8(own) && (context.variant.convert_text || code_page.is_utf8())) {
    record.path = own;
  } else {
    record.path = context.variant.convert_text ? NameToUtf8(code_page, own, rules.separator)
                                               : CodePageToUtf8(code_page, own);
  }
  // This must follow the decoding, for the reason below, and come before the search for the last
  // '/'.
  if (rules.separator != '/') {
    // Separators alone are ASCII in UTF-8 text; in the own bytes, the second byte of a
    // double-byte character may look like one.
    for (char& c : record.path) {
      if (c == rules.separator) c = '/';
    }
    // Here the own bytes give way to the decoded path, so the two are equal and `raw` stays unset
    // on such a platform.
    record.own_path = record.path;
  }
  if (!rules.unicode_names && record.path != record.own_path) record.raw = Escaped(own);
  // "/a/b.txt" arrives here as "a/b.txt" and gives folder "a" and name "b.txt"; a path with no '/'
  // is all name.
  const std::size_t slash = record.path.rfind('/');
  record.name = slash == std::string::npos ? record.path : record.path.substr(slash + 1);
  record.folder = slash == std::string::npos ? std::string() : record.path.substr(0, slash);

  const std::optional<platform::EntryInfo>& info = entry.info;
  // A folder's size stays unset rather than 0, so that it differs from an empty file's.
  if (info && info->kind == platform::EntryKind::kFile) record.size = info->size;
  if (info) record.modified_ns = info->modified_ns;
  if (preview == nullptr || !preview->opened || !HasTextExtension(rules, entry.path)) {
    return record;
  }
  record.preview = LinesOfPageText(code_page, preview->text);
  // The bounding call has to stand first: after a true `cut`, the || would skip it and leave the
  // lines unbounded.
  record.truncated = BoundPreviewLines(*record.preview) || preview->cut;
  // An empty text with no charset chosen was read in nothing, so no encoding is named.
  if (!preview->text.empty() || !preview->charset.empty()) {
    record.encoding = preview->charset.empty() ? code_page.iana_name() : preview->charset;
  }
  return record;
}

}  // namespace brenfold
