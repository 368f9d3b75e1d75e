#include "indexing/index_page.h"

#include <array>
#include <string_view>

#include "indexing/page_text.h"
#include "indexing/preview.h"
#include "indexing/text_rules.h"

namespace brenfold {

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

// Collects lines and hands them to the file in large blocks; after the first failure it
// writes nothing more.
class PageWriter {
 public:
  explicit PageWriter(platform::ReplacementFile& file) : file_(file) {}

  std::string& line() { return line_; }
  void EndLine() {
    line_ += "\r\n";
    Spill();
  }
  void WriteLine(std::string_view text) {
    line_ += text;
    EndLine();
  }
  // Hands a full block on, even in the middle of a line: a line has no length limit.
  void Spill() {
    if (line_.size() >= kBlockSize) Flush();
  }
  // Where the next byte goes in the page.
  std::uint64_t offset() const { return written_ + line_.size(); }
  // Takes back every byte from `offset` on, whether still here or already in the file.
  void RewindTo(std::uint64_t offset) {
    if (offset >= written_) {
      line_.resize(offset - written_);
      return;
    }
    line_.clear();
    if (ok_) ok_ = file_.TruncateTo(offset);
    written_ = offset;
  }
  // False once a write has failed: the page is lost, and nothing more is worth working out.
  bool ok() const { return ok_; }
  bool Finish() {
    Flush();
    return ok_ && file_.Commit();
  }

 private:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  void Flush() {
    if (ok_ && !line_.empty()) ok_ = file_.Write(line_.data(), line_.size());
    written_ += line_.size();
    line_.clear();
  }

  platform::ReplacementFile& file_;
  std::string line_;
  std::uint64_t written_ = 0;  // bytes handed to the file
  bool ok_ = true;
};

// A preview on its way into the page.
class PagePreview final : public PreviewSink {
 public:
  explicit PagePreview(PageWriter& page) : page_(page), start_(page.offset()) {}
  std::string& text() override { return page_.line(); }
  void Spill() override { page_.Spill(); }
  void Discard() override { page_.RewindTo(start_); }

 private:
  PageWriter& page_;
  std::uint64_t start_;
};

// A preview gathered whole, for those who ask for it as a string.
class StringPreview final : public PreviewSink {
 public:
  std::string& text() override { return text_; }
  void Spill() override {}
  void Discard() override { text_.clear(); }

 private:
  std::string text_;
};

std::int32_t PrintedSize(const std::optional<platform::EntryInfo>& info) {
  if (!info || info->kind == platform::EntryKind::kFolder) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(info->size));
}

// Appends the entry's preview to `out`. One lookup of the entry serves its size and tells
// whether it can be previewed.
void AppendPreviewOf(const IndexingContext& context, const PageText& page_text,
                     platform::EntryProbe& probe, const std::string& path,
                     const std::optional<platform::EntryInfo>& info, PreviewSink& out) {
  if (!info || info->kind != platform::EntryKind::kFile) return;
  std::unique_ptr<platform::ReadableFile> file = probe.OpenKnownRegularFile(path);
  if (file) AppendPreview(page_text, context.variant.preview_line_end, *file, out);
}

}  // namespace

std::int32_t GetFileSizeOf(platform::FileSystem& file_system, const std::string& path) {
  return PrintedSize(file_system.StartProbe()->Stat(path));
}

std::string GetPreviewText(const IndexingContext& context, const std::string& path) {
  const std::unique_ptr<platform::EntryProbe> probe = context.file_system.StartProbe();
  const PageText page_text(context.variant, context.code_page, context.path_rules);
  StringPreview preview;
  AppendPreviewOf(context, page_text, *probe, path, probe->Stat(path), preview);
  return std::move(preview.text());
}

bool MakeIndexFile(const IndexingContext& context, const std::vector<std::string>& found,
                   const std::string& text_folder, const std::string& output_folder,
                   std::string* reason, IndexProgress* progress) {
  const std::string index_path =
      WithTrailingSeparator(context.path_rules, output_folder) + std::string(kIndexFileName);
  platform::IoError error;
  std::unique_ptr<platform::ReplacementFile> file =
      context.file_system.StartReplacement(index_path, &error);
  if (!file) {
    if (reason != nullptr) *reason = error.reason;
    return false;
  }

  const PageText page_text(context.variant, context.code_page, context.path_rules);
  PageWriter page(*file);
  const std::unique_ptr<platform::EntryProbe> probe = context.file_system.StartProbe();
  for (std::string_view line : kPageOpening) page.WriteLine(line);
  // Declared, so that browsers read the page as written instead of guessing from its text.
  page.line() += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
  page.line() += context.code_page.iana_name();
  page.line() += "\">";
  page.EndLine();
  for (std::string_view line : kHeadLines) page.WriteLine(line);
  std::string source_path;
  std::size_t written = 0;
  for (const std::string& entry : found) {
    if (!page.ok()) break;
    source_path.assign(text_folder).append(entry);
    const std::optional<platform::EntryInfo> info = probe->Stat(source_path);
    page.WriteLine("<li>");
    std::string& line = page.line();
    line += "<a href=\".";
    page_text.AppendAddress(line, entry);
    line += "\"> ";
    page_text.AppendName(line, ShownNameOf(context.path_rules, entry));
    line += " </a> -- size = ";
    line += std::to_string(PrintedSize(info));
    line += "Byte";
    page.EndLine();
    if (HasTextExtension(context.path_rules, entry)) {
      page.WriteLine("<p class=\"prev\">");
      PagePreview preview(page);
      AppendPreviewOf(context, page_text, *probe, source_path, info, preview);
      page.EndLine();
      page.WriteLine("</p>");
    }
    page.WriteLine("</li>");
    if (progress != nullptr) progress->EntryWritten(written + 1, found.size());
    ++written;
  }
  for (std::string_view line : kTailLines) page.WriteLine(line);
  if (!page.Finish()) {
    if (reason != nullptr) *reason = file->ErrorText();
    return false;
  }
  return true;
}

}  // namespace brenfold
