#include "indexing/page_text.h"

#include "platform/name_text.h"

namespace brenfold {

namespace {

// The entity for & < > ", or nothing.
const char* EntityFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
  }
}

// A name stands inside one line of the page. Its line breaks go in as references: a raw
// LF would break the page's CR LF lines, and HTML parsers read a raw CR as LF.
const char* LineBreakReferenceFor(char c) {
  switch (c) {
    case '\r': return "&#13;";
    case '\n': return "&#10;";
    default: return nullptr;
  }
}

// Appends the entity for & < > ", or nothing; true when it did.
bool AppendEntity(std::string& out, char c) {
  const char* entity = EntityFor(c);
  if (entity != nullptr) out += entity;
  return entity != nullptr;
}

bool AppendLineBreakReference(std::string& out, char c) {
  const char* reference = LineBreakReferenceFor(c);
  if (reference != nullptr) out += reference;
  return reference != nullptr;
}

void AppendPercent(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

// Characters of an address that would end or change it: the escape itself, fragment and
// query marks, the backslash that browsers read as a separator (but where it is the
// platform's separator, it is meant as one), and control characters, which address parsers
// strip.
bool NeedsPercent(unsigned char byte, char separator) {
  return byte == '%' || byte == '#' || byte == '?' || (byte == '\\' && separator != '\\') ||
         byte < 0x20 || byte == 0x7F;
}

}  // namespace

void PageText::AppendCharacter(std::string& out, char32_t code_point) const {
  if (!code_page_.Append(out, code_point)) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(code_point));
    out += ';';
  }
}

PageText::PageText(const Variant& variant, const CodePage& code_page,
                   const platform::PathRules& path_rules)
    : variant_(variant),
      code_page_(code_page),
      lead_bytes_(path_rules.lead_bytes),
      separator_(path_rules.separator),
      utf8_from_code_page_(path_rules.unicode_names && !variant.convert_text) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool no_entity = EntityFor(c) == nullptr;
    const bool plain = no_entity && (byte < 0x80 || !variant_.convert_text);
    unchanged_[static_cast<int>(Source::kFileText)][byte] = plain;
    unchanged_[static_cast<int>(Source::kUtf8FileText)][byte] = plain;
    unchanged_[static_cast<int>(Source::kName)][byte] =
        plain && LineBreakReferenceFor(c) == nullptr;
    unchanged_[static_cast<int>(Source::kCodePageName)][byte] =
        unchanged_[static_cast<int>(Source::kName)][byte];
    address_unchanged_[0][byte] =
        no_entity && byte < 0x80 &&
        !NeedsPercent(static_cast<unsigned char>(byte), path_rules.separator);
    address_unchanged_[1][byte] = address_unchanged_[0][byte] && c != path_rules.separator;
  }
}

std::size_t PageText::AppendShown(std::string& out, std::string_view text, Source source,
                                  bool whole) const {
  // No code page spells a character in more than four bytes; a character that starts
  // closer to the end of a part than twice that may go on past it.
  constexpr std::size_t kSafeCharacterBytes = 8;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Most text goes in unchanged, a run at a time.
    std::size_t run = pos;
    const auto& unchanged = unchanged_[static_cast<int>(source)];
    while (run < text.size() && unchanged[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text, pos, run - pos);
    pos = run;
    if (pos == text.size()) break;
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80 || !variant_.convert_text) {
      // The legacy build takes text as bytes; the second byte of a double-byte character
      // is never one of & < > " or a line break.
      const bool name = source == Source::kName || source == Source::kCodePageName;
      if (!AppendEntity(out, c) && !(name && AppendLineBreakReference(out, c))) {
        out += c;
      }
      ++pos;
      continue;
    }
    if (!whole && text.size() - pos < kSafeCharacterBytes) break;
    const bool in_code_page = source == Source::kFileText || source == Source::kCodePageName;
    const CodePage::Char ch = in_code_page ? code_page_.Next(text, pos) : NextUtf8(text, pos);
    if (ch.code_point >= 0 && (source == Source::kFileText ||
                               (source == Source::kUtf8FileText && code_page_.is_utf8()))) {
      out.append(text, pos, ch.length);  // valid text of the page's own code page
    } else {
      AppendCharacter(out, ch.code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(ch.code_point));
    }
    pos += ch.length;
  }
  return pos;
}

void PageText::AppendName(std::string& out, std::string_view name) const {
  if (!variant_.convert_text || code_page_.is_utf8()) {
    AppendShown(out, name, Source::kName, true);
    return;
  }
  // A name in the page's own code page is decoded from it and goes in as any name does, so
  // that its C1 controls too become references.
  ForEachNameOf(code_page_, name, separator_, [&](std::string_view part, bool in_code_page) {
    AppendShown(out, part, in_code_page ? Source::kCodePageName : Source::kName, true);
  });
}

void PageText::AppendFileText(std::string& out, std::string_view text) const {
  AppendShown(out, text, Source::kFileText, true);
}

std::size_t PageText::AppendFileTextPart(std::string& out, std::string_view text) const {
  return AppendShown(out, text, Source::kFileText, false);
}

void PageText::AppendUtf8FileText(std::string& out, std::string_view text) const {
  AppendShown(out, text, Source::kUtf8FileText, true);
}

std::size_t PageText::AppendUtf8FileTextPart(std::string& out, std::string_view text) const {
  return AppendShown(out, text, Source::kUtf8FileText, false);
}

void PageText::AppendAddress(std::string& out, std::string_view entry_path) const {
  AppendPathAddress(out, entry_path, false);
}

void PageText::AppendPathAddress(std::string& out, std::string_view path, bool url) const {
  // Every non-ASCII byte goes in as a percent escape of itself, which leads to the file
  // byte for byte: browsers send the path of an address as UTF-8 whatever the page's code
  // page, and a server or viewer may read the page in another character set than it names.
  // Where the system names files in Unicode but the names here are code page bytes, it is
  // each character's UTF-8 that is escaped, since that is what a browser decodes.
  const std::array<bool, 256>& unchanged = address_unchanged_[url ? 1 : 0];
  for (std::size_t pos = 0; pos < path.size();) {
    std::size_t run = pos;  // most of an address goes in unchanged, a run at a time
    while (run < path.size() && unchanged[static_cast<unsigned char>(path[run])]) ++run;
    out.append(path, pos, run - pos);
    pos = run;
    if (pos == path.size()) break;
    const char c = path[pos];
    const auto byte = static_cast<unsigned char>(c);
    std::size_t length = 1;
    if (byte >= 0x80) {
      if (utf8_from_code_page_) {
        const CodePage::Char ch = code_page_.Next(path, pos);
        if (ch.code_point >= 0) {
          std::string utf8;
          AppendUtf8(utf8, static_cast<char32_t>(ch.code_point));
          AppendPercent(out, utf8);
          pos += ch.length;
          continue;
        }
      }
      // Both bytes of a double-byte character, so that its second is not read as '\\'.
      if (lead_bytes_[byte] && pos + 1 < path.size()) length = 2;
      AppendPercent(out, path.substr(pos, length));
    } else if (c == separator_) {
      out += '/';  // only in a URL does the separator stop here
    } else if (!address_unchanged_[0][byte] && EntityFor(c) == nullptr) {
      AppendPercent(out, path.substr(pos, 1));
    } else if (!AppendEntity(out, c)) {
      out += c;
    }
    pos += length;
  }
}

void PageText::AppendLink(std::string& out, const LinkBase& base,
                          std::string_view entry_path) const {
  switch (base.kind) {
    case LinkBase::Kind::kTextFolder:
      out += '.';
      AppendPathAddress(out, entry_path, false);
      return;
    case LinkBase::Kind::kRelative: {
      // A way down starts with "./", so that a first name with a colon is no scheme.
      const std::string_view way = base.path;
      if (!(way.starts_with("..") && (way.size() == 2 || way[2] == separator_))) {
        out += '.';
        out += separator_;
      }
      AppendPathAddress(out, way, false);
      AppendPathAddress(out, entry_path, false);
      return;
    }
    case LinkBase::Kind::kFileUrl:
      // file:///C:/docs/a.txt; a share's two leading separators make file://server/share.
      out += base.path.starts_with(std::string(2, separator_)) ? "file:" : "file:///";
      AppendPathAddress(out, base.path, true);
      AppendPathAddress(out, entry_path, true);
      return;
    case LinkBase::Kind::kGiven: {
      // The user's own address, which may hold anything an address can: only what would
      // end the attribute or the page's line is changed, into references.
      AppendName(out, base.path);
      std::string_view rest = entry_path;
      if (base.path.ends_with('/') && !rest.empty() && rest.front() == separator_) {
        rest.remove_prefix(1);
      }
      AppendPathAddress(out, rest, true);
      return;
    }
  }
}

void PageText::AppendLinkName(std::string& out, const LinkBase& base, std::string_view name) const {
  AppendPathAddress(out, name,
                    base.kind == LinkBase::Kind::kFileUrl || base.kind == LinkBase::Kind::kGiven);
}

}  // namespace brenfold
