#include "indexing/searchable_page.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "indexing/name_ranks.h"
#include "indexing/preview_field.h"
#include "indexing/searchable_page/assets.h"
#include "indexing/text_rules.h"

namespace brenfold {

namespace searchable_page {

namespace {

// Bytes that go into a field as they are: all but controls and '<'.
constexpr std::array<bool, 256> kFieldPlain = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0; byte < 256; ++byte) plain[byte] = byte >= 0x20 && byte != 0x7F && byte != '<';
  return plain;
}();

}  // namespace

void AppendField(std::string& out, std::string_view page_text) {
  const char* const text = page_text.data();
  const std::size_t size = page_text.size();
  for (std::size_t pos = 0; pos < size;) {
    std::size_t run = pos;  // most text goes in unchanged, a run at a time
    while (run < size && kFieldPlain[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text + pos, run - pos);
    pos = run;
    if (pos == size) break;
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '<') {
      // Page text holds '<' only in the line ends of a preview; any other would go in as
      // its entity, so that nothing can end the data's element.
      constexpr std::string_view kLineEnd = "<br>";
      if (page_text.substr(pos, kLineEnd.size()) == kLineEnd) {
        out += '\t';
        pos += kLineEnd.size();
      } else {
        out += "&lt;";
        ++pos;
      }
      continue;
    }
    out += "&#";
    out += std::to_string(byte);
    out += ';';
    ++pos;
  }
}

std::string Base64OfHex(std::string_view hex) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto nibble = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
  };
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  }
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                (left > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                                (left > 2 ? bytes[i + 2] : 0);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += left > 1 ? kDigits[group >> 6 & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

void AppendNumber(std::string& out, std::uint64_t number) {
  char digits[16];
  char* end = digits + sizeof digits;
  char* at = end;
  do {
    *--at = "0123456789abcdefghijklmnopqrstuvwxyz"[number % 36];
    number /= 36;
  } while (number != 0);
  out.append(at, end);
}

std::string ContentSecurityPolicy(bool full_text) {
  std::string policy = "default-src 'none'; script-src 'sha256-" + Base64OfHex(kScriptSha256) + "'";
  if (full_text) {
    // Scripts a page inserts are refused by hash from file://: the shards are named by
    // source, and their data checked against the digests the page holds.
    policy += " 'sha256-" + Base64OfHex(kFullTextScriptSha256) + "' 'self'; worker-src blob:";
  }
  return policy + "; style-src 'sha256-" + Base64OfHex(kStyleSha256) +
         "'; base-uri 'none'; form-action 'none'";
}

}  // namespace searchable_page

namespace {

using searchable_page::AppendField;
using searchable_page::kEntriesPerBlock;

// The page's own texts are English; names and previews carry no claim of a language.
constexpr std::array<std::string_view, 3> kOpeningLines = {"<!DOCTYPE html>", "<html lang=\"en\">",
                                                           "<head>"};

constexpr std::array<std::string_view, 2> kHeadLines = {
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
    "<meta name=\"color-scheme\" content=\"light dark\">",
};

constexpr std::array<std::string_view, 28> kBodyOpening = {
    "</head>",
    "<body>",
    "<header>",
    "<h1>TEXT File Index.</h1>",
    // The search and the list work only with the script, which shows them.
    "<div class=\"tools\" id=\"tools\" hidden>",
    // The browser keeps what was typed for Back.
    "<input type=\"search\" id=\"search\" autofocus spellcheck=\"false\"",
    " placeholder=\"Search names, folders and previews\" aria-label=\"Search\"",
    " aria-controls=\"list\">",
    // The folder chosen from a row, which narrows the list; a click takes it away.
    "<button type=\"button\" id=\"filter\" hidden></button>",
    "<output id=\"count\" for=\"search\" aria-live=\"polite\"></output>",
    "<label>Sort by <select id=\"sort\">",
    "<option value=\"found\">folder order</option>",
    "<option value=\"name\">name</option>",
    "<option value=\"size\">size, smallest first</option>",
    "<option value=\"size-down\">size, largest first</option>",
    "<option value=\"date-down\">date, newest first</option>",
    "<option value=\"date\">date, oldest first</option>",
    "</select></label>",
    "</div>",
    "</header>",
    "<noscript>",
    "<p class=\"noscript\">This page needs JavaScript to list its files. Allow JavaScript "
    "for it in your browser to see and search them.</p>",
    "</noscript>",
    // A grid of rows: each row's name a real link, its folder a button.
    "<main>",
    "<div id=\"list\" tabindex=\"0\" role=\"grid\" aria-label=\"Files\" aria-readonly=\"true\" "
    "hidden>",
    "<div id=\"rows\" role=\"rowgroup\"></div>",
    "</div>",
    "</main>",
};

constexpr std::string_view kFoldersOpening = "<script type=\"text/plain\" id=\"folders\">";
constexpr std::string_view kBlockOpening = "<script type=\"text/plain\" class=\"entries\">";
constexpr std::string_view kRanksOpening = "<script type=\"text/plain\" id=\"ranks\">";
// The full-text index's directory (full_text_index.h), in a page that has one.
constexpr std::string_view kFullTextOpening = "<script type=\"text/plain\" id=\"full-text\">";
constexpr std::string_view kBlockEnd = "</script>";

constexpr std::array<std::string_view, 2> kTailLines = {"</body>", "</html>"};

// Lines of our own text (LF ended) as page lines.
void WriteText(PageOutput& page, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    page.WriteLine(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// The folders of the found list, each once, and each entry's.
struct Folders {
  // With their last separator: as shown, and the paths their links follow (FoundList).
  std::vector<std::string_view> paths;
  std::vector<std::string_view> reach_paths;
  std::vector<std::uint32_t> of_entry;

  Folders(const PathRules& rules, const FoundList& found) {
    // By the paths that reach them: two folders may show alike.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    of_entry.reserve(found.size());
    std::string_view last;
    std::uint32_t last_number = 0;
    const auto folder_of = [&rules](std::string_view path) {
      return path.substr(0, path.size() - ShownNameOf(rules, path).size());
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
      const std::string_view reach_folder = folder_of(found.ReachPath(i));
      // A folder's own entries come together.
      if (paths.empty() || reach_folder != last) {
        const auto [place, added] =
            numbers.emplace(reach_folder, static_cast<std::uint32_t>(paths.size()));
        if (added) {
          paths.push_back(folder_of(found[i]));
          reach_paths.push_back(reach_folder);
        }
        last = reach_folder;
        last_number = place->second;
      }
      of_entry.push_back(last_number);
    }
  }
};

// The searchable page: its data block an entry a line, between its head and its script.
class SearchablePage final : public IndexPageForm {
 public:
  explicit SearchablePage(const PageRun& run)
      : run_(run), folders_(run.context.path_rules, run.found), ranks_(run) {}

  void WriteOpening(PageOutput& page) const override { page.WriteLines(kOpeningLines); }

  // The head, then the data block's first lines: its counts and its folders.
  void WriteHead(const PageText& page_text, PageOutput& page) const override {
    page.text() += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    page.text() += searchable_page::ContentSecurityPolicy(!run_.full_text_directory.empty());
    page.text() += "\">";
    page.EndLine();
    page.WriteLines(kHeadLines);
    // The title names the text folder (its last name), on a line of its own: markup lines
    // hold nothing but ASCII.
    page.WriteLine("<title>");
    const PathRules& rules = run_.context.path_rules;
    std::string name(run_.text_folder);
    while (name.size() > 1 && name.back() == rules.separator) name.pop_back();
    std::string shown;
    page_text.AppendName(shown, ShownNameOf(rules, name));
    if (!shown.empty()) page.text() += shown + " &#8212; ";
    page.text() += "TEXT File Index";
    page.EndLine();
    page.WriteLine("</title>");
    page.WriteLine("<style>");
    WriteText(page, searchable_page::kStyle);
    page.WriteLine("</style>");
    page.WriteLines(kBodyOpening);

    page.WriteLine(kFoldersOpening);
    page.text() += std::to_string(folders_.paths.size());
    page.text() += '\t';
    page.text() += std::to_string(run_.found.size());
    page.text() += '\t';
    page.text() += std::to_string(kEntriesPerBlock);
    page.EndLine();
    // A folder's link starts each of its entries' links, as the classic page has them.
    std::string text;
    for (std::size_t i = 0; i < folders_.paths.size(); ++i) {
      text.clear();
      page_text.AppendName(text, folders_.paths[i]);
      AppendField(page.text(), text);
      page.text() += '\t';
      text.clear();
      page_text.AppendLink(text, run_.link_base, folders_.reach_paths[i]);
      AppendField(page.text(), text);
      page.EndLine();
    }
    page.WriteLine(kBlockEnd);
  }

  // The data line of one entry. The name's address is what the classic page's link holds
  // after its folder's.
  bool WriteEntry(const PageText& page_text, const PageEntry& entry, PageOutput& out,
                  platform::IoError& failure) const override {
    const std::size_t index = entry.index;
    const PathRules& rules = run_.context.path_rules;
    std::string& line = out.text();
    if (index % kEntriesPerBlock == 0) {
      if (index != 0) {
        line += kBlockEnd;
        line += "\r\n";
      }
      line += kBlockOpening;
      line += "\r\n";
    }
    const std::uint32_t folder = folders_.of_entry[index];
    // A block's first entry names its folder, so that a block reads on its own.
    if (index % kEntriesPerBlock == 0 || folders_.of_entry[index - 1] != folder) {
      line += std::to_string(folder);
    }
    line += '\t';
    // A folder (a link to one) has no size of its own to tell.
    if (entry.info && entry.info->kind != platform::EntryKind::kFolder) {
      searchable_page::AppendNumber(line, entry.info->size);
    }
    line += '\t';
    if (entry.info && entry.info->modified_ns) {
      // Whole seconds, before 1970 as well.
      const std::int64_t ns = *entry.info->modified_ns;
      const std::int64_t seconds = ns / 1'000'000'000 - (ns % 1'000'000'000 < 0 ? 1 : 0);
      if (seconds < 0) line += '-';
      searchable_page::AppendNumber(line, seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds)
                                                      : static_cast<std::uint64_t>(seconds));
    }
    line += '\t';
    const std::string_view name = ShownNameOf(rules, entry.path);
    // Scratch text of this entry's own. Not thread_local: with mingw-w64's emulated
    // thread-local storage, the strings' destructors at a worker's end corrupted the heap.
    std::string shown;
    std::string address;
    std::string preview_text;
    page_text.AppendName(shown, name);
    page_text.AppendLinkName(address, run_.link_base, ShownNameOf(rules, entry.reach_path));
    if (address != shown) AppendField(line, address);
    line += '\t';
    AppendField(line, shown);
    line += '\t';
    bool read = true;
    if (HasTextExtension(rules, entry.path)) {
      PreviewField preview(page_text, out, preview_text);
      read = AppendEntryPreview(run_.context, page_text, entry, preview, failure);
      preview.Finish();
    }
    out.EndLine();
    return read;
  }

  void WriteTail(PageOutput& page) const override {
    page.WriteLine(kBlockEnd);
    // The ranks by name, a line a block of entries.
    page.WriteLine(kRanksOpening);
    const std::vector<std::uint32_t>& ranks = ranks_.Get();
    for (std::size_t i = 0; i < ranks.size(); ++i) {
      if (i % kEntriesPerBlock != 0) page.text() += ' ';
      searchable_page::AppendNumber(page.text(), ranks[i]);
      if ((i + 1) % kEntriesPerBlock == 0 || i + 1 == ranks.size()) page.EndLine();
    }
    page.WriteLine(kBlockEnd);
    const bool full_text = !run_.full_text_directory.empty();
    if (full_text) {
      page.WriteLine(kFullTextOpening);
      WriteText(page, run_.full_text_directory);
      page.WriteLine(kBlockEnd);
    }
    page.WriteLine("<script>");
    WriteText(page, searchable_page::kScript);
    page.WriteLine("</script>");
    if (full_text) {
      page.WriteLine("<script>");
      WriteText(page, searchable_page::kFullTextScript);
      page.WriteLine("</script>");
    }
    page.WriteLines(kTailLines);
  }

 private:
  const PageRun& run_;
  const Folders folders_;
  // Made while the entries are written; the tail waits for them.
  mutable NameRanks ranks_;
};

}  // namespace

std::unique_ptr<IndexPageForm> SearchablePageForm(const PageRun& run) {
  return std::make_unique<SearchablePage>(run);
}

}  // namespace brenfold
