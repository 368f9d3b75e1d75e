/*
 * Renders the index as a plain HTML list, one item per entry. The opening, head and tail are fixed
 * lines; the head opens the body and the list that the tail closes, so entries have to be written
 * between the two. WriteEntry builds the link line from the entry and the run's settings, and adds
 * a preview only where the path has the text extension.
 */
#include "indexing/classic_page.h"

#include <array>
#include <string_view>

#include "indexing/entry_size.h"
#include "indexing/text_rules.h"

namespace brenfold {

namespace {

constexpr std::array<std::string_view, 2> kOpeningLines = {"<html>", "<head>"};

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

class ClassicPage final : public IndexPageForm {
 public:
  explicit ClassicPage(const PageRun& run) : run_(run) {}

  void WriteOpening(PageOutput& page) const override { page.WriteLines(kOpeningLines); }
  void WriteHead(const PageText&, PageOutput& page) const override { page.WriteLines(kHeadLines); }

  // Its link and size, and for a .TXT entry the preview block.
  bool WriteEntry(const PageText& page_text, const PageEntry& entry, PageOutput& out,
                  platform::IoError& failure) const override {
    out.WriteLine("<li>");
    std::string& line = out.text();
    line += "<a href=\"";
    // The link is made from reach_path and the shown name from path, so the two may differ.
    page_text.AppendLink(line, run_.link_base, entry.reach_path);
    line += "\"> ";
    page_text.AppendName(line, ShownNameOf(run_.context.path_rules, entry.path));
    line += " </a> -- size = ";
    AppendPrintedSize(line, entry.info);
    line += "Byte";
    out.EndLine();
    // Stays true for an entry without a preview. A false from the preview is held until the end,
    // so that the paragraph and the list item are still closed.
    bool read = true;
    if (HasTextExtension(run_.context.path_rules, entry.path)) {
      out.WriteLine("<p class=\"prev\">");
      read = AppendEntryPreview(run_.context, page_text, entry, out, failure);
      out.EndLine();
      out.WriteLine("</p>");
    }
    out.WriteLine("</li>");
    return read;
  }

  void WriteTail(PageOutput& page) const override { page.WriteLines(kTailLines); }

 private:
  // Held by reference, so the run must outlive the form that ClassicPageForm returns.
  const PageRun& run_;
};

}  // namespace

std::unique_ptr<IndexPageForm> ClassicPageForm(const PageRun& run) {
  return std::make_unique<ClassicPage>(run);
}

}  // namespace brenfold
