/*
 * Builds the classic page as HTML, one list item for each entry. ClassicPage supplies the wording
 * of the head, the entries and the tail; both MakeIndexFile overloads end in WritePageForm, which
 * is handed that form with the folders and observers and returns the outcome. The form holds no
 * data of its own, so what an entry needs comes in through its arguments.
 */
#include "indexing/index_page.h"

#include <array>
#include <string_view>

#include "indexing/link_base.h"
#include "indexing/page_text.h"
#include "indexing/page_writing.h"
#include "indexing/preview.h"
#include "indexing/text_rules.h"

namespace brenfold {

using namespace page_writing;

namespace {

// Kept apart from kHeadLines because the line that declares the character set goes between the
// two.
constexpr std::array<std::string_view, 2> kPageOpening = {"<html>", "<head>"};

// The head after the line that declares the character set.
constexpr std::array<std::string_view, 20> kHeadLines = {
    "<title>TEXT File index</title>",
    "<style type=\"text/css\">",
    "<!--",
    "h1 {",
    "  background-color: #80b0ff;",
    "  text-align: left;",
    "  font-weight: bold;",
    "  border-bottom: 3px dotted #404080;",
    "  padding: 4px 4px 1px 4px;",
    "}",
    ".prev {",
    "  background-color: #E5EBFF;",
    "  padding: 4px 4px 4px 4px;",
    "}",
    "-->",
    "</style>",
    "</head>",
    "<body>",
    "<h1>TEXT File Index.</h1>",
    "<ul type=\"square\">",
};

constexpr std::array<std::string_view, 3> kTailLines = {"</ul>", "</body>", "</html>"};

// The classic page: a list item an entry.
struct ClassicPage {
  static constexpr const auto& kOpening = kPageOpening;

  void WriteHead(const PageRun&, const PageText&, PageWriter& page) const {
    for (std::string_view line : kHeadLines) page.WriteLine(line);
  }

  // The lines of one entry: its link and size, and for a .TXT entry the preview block. False
  // when its preview could not be read (`failure` tells why); the lines are written all the
  // same.
  template <typename Out>
  bool WriteEntry(const PageRun& run, const PageText& page_text, platform::EntryProbe& probe,
                  const PageEntry& entry, Out& out, platform::IoError& failure) const {
    out.WriteLine("<li>");
    // The link is put together in place in the writer's own line, so no other line may be written
    // before EndLine closes it.
    std::string& line = out.line();
    line += "<a href=\"";
    page_text.AppendLink(line, run.link_base, entry.reach_path);
    line += "\"> ";
    page_text.AppendName(line, ShownNameOf(run.context.path_rules, entry.path));
    line += " </a> -- size = ";
    line += std::to_string(PrintedSize(entry.info));
    line += "Byte";
    out.EndLine();
    // An entry without a text extension has no preview that could fail, so it counts as read.
    bool read = true;
    if (HasTextExtension(run.context.path_rules, entry.path)) {
      out.WriteLine("<p class=\"prev\">");
      OutPreview<Out> preview(out);
      // The result is held until the closing tags are written, so a failed preview still leaves a
      // complete list item.
      read = AppendPreviewNotingFailure(run, page_text, probe, entry, preview, failure);
      out.EndLine();
      out.WriteLine("</p>");
    }
    out.WriteLine("</li>");
    return read;
  }

  void WriteTail(PageWriter& page) const {
    for (std::string_view line : kTailLines) page.WriteLine(line);
  }
};

}  // namespace

// The result is a signed 32-bit number, so a length of 2 GiB or more cannot come back as itself.
std::int32_t GetFileSizeOf(platform::FileSystem& file_system, const std::string& path) {
  return PrintedSize(file_system.StartProbe()->Stat(path));
}

bool MakeIndexFile(const IndexingContext& context, const FoundList& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error, IndexProgress* progress, IndexGaps* gaps) {
  ClassicPage form;
  return WritePageForm(context, found, text_folder, output_folder, error, progress, gaps, form);
}

bool MakeIndexFile(const IndexingContext& context, const std::vector<std::string>& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error, IndexProgress* progress, IndexGaps* gaps) {
  FoundList list;
  for (const std::string& entry : found) list.push_back(entry);
  // `list` is a FoundList, so this picks the overload above and does not call itself.
  return MakeIndexFile(context, list, text_folder, output_folder, error, progress, gaps);
}

}  // namespace brenfold
