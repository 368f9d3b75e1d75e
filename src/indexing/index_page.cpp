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

// The lines of one entry: its link and size, and for a .TXT entry the preview block. False
// when the entry could not be looked up or its preview read, for a reason other than its
// absence (`failure` tells which); the lines are written all the same.
template <typename Out>
bool WriteEntry(const IndexingContext& context, const PageText& page_text,
                platform::EntryProbe& probe, const std::string& text_folder,
                const LinkBase& link_base, std::string_view entry, std::string& source_path,
                Out& out, platform::IoError& failure) {
  source_path.assign(text_folder).append(entry);
  failure = {};
  const std::optional<platform::EntryInfo> info = probe.Stat(source_path, &failure);
  bool read = info || failure.kind == platform::IoError::Kind::kAbsent;
  out.WriteLine("<li>");
  std::string& line = out.line();
  line += "<a href=\"";
  page_text.AppendLink(line, link_base, entry);
  line += "\"> ";
  page_text.AppendName(line, ShownNameOf(context.path_rules, entry));
  line += " </a> -- size = ";
  line += std::to_string(PrintedSize(info));
  line += "Byte";
  out.EndLine();
  if (HasTextExtension(context.path_rules, entry)) {
    out.WriteLine("<p class=\"prev\">");
    OutPreview<Out> preview(out);
    if (!AppendPreviewNotingFailure(context, page_text, probe, source_path, info, preview,
                                    failure)) {
      read = false;
    }
    out.EndLine();
    out.WriteLine("</p>");
  }
  out.WriteLine("</li>");
  return read;
}

}  // namespace

std::int32_t GetFileSizeOf(platform::FileSystem& file_system, const std::string& path) {
  return PrintedSize(file_system.StartProbe()->Stat(path));
}

bool MakeIndexFile(const IndexingContext& context, const FoundList& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error, IndexProgress* progress, IndexGaps* gaps) {
  return WritePageFile(
      context, text_folder, output_folder, error,
      [&](PageWriter& page, const PageText& page_text, const LinkBase& link_base,
          platform::EntryProbe& probe) {
        for (std::string_view line : kPageOpening) page.WriteLine(line);
        WriteCharsetDeclaration(page, context.code_page);
        for (std::string_view line : kHeadLines) page.WriteLine(line);
        const auto write = [&](const PageText& thread_text, platform::EntryProbe& thread_probe,
                               std::size_t index, std::string& source_path, auto& out,
                               platform::IoError& failure) {
          return WriteEntry(context, thread_text, thread_probe, text_folder, link_base,
                            found[index], source_path, out, failure);
        };
        WriteEntries(context, found, text_folder, gaps, write, page_text, probe, page, progress);
        for (std::string_view line : kTailLines) page.WriteLine(line);
      });
}

bool MakeIndexFile(const IndexingContext& context, const std::vector<std::string>& found,
                   const std::string& text_folder, const std::string& output_folder,
                   platform::IoError* error, IndexProgress* progress, IndexGaps* gaps) {
  FoundList list;
  for (const std::string& entry : found) list.push_back(entry);
  return MakeIndexFile(context, list, text_folder, output_folder, error, progress, gaps);
}

}  // namespace brenfold
