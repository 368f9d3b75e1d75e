// What a run left out of the page, named on standard error: each folder that could not be
// listed and each file that could not be read, with the system's reason, up to a number of
// lines, then how many more there were.
#pragma once

#include <cstdio>
#include <string_view>

#include "cli/progress_line.h"
#include "indexing/progress.h"
#include "indexing/variant.h"
#include "platform/code_page.h"

namespace brenfold::cli {

class GapLines final : public IndexGaps {
 public:
  static constexpr std::size_t kMostLines = 20;

  // `on_terminal`: standard error is a terminal, where names show as found lines show
  // there. `code_page` is the core's, `output_code_page` the one standard error takes.
  GapLines(const Variant& variant, const CodePage& code_page, const CodePage& output_code_page,
           std::FILE* err, bool on_terminal, ProgressLine* progress = nullptr);

  void FolderNotListed(std::string_view path, std::string_view reason) override;
  void FileNotRead(std::string_view path, std::string_view reason) override;
  void EntryUnreachable(std::string_view path) override;
  // The failure that ended the run, whatever the count.
  void RunFailed(bool listing, std::string_view path, std::string_view reason);
  // A file of the run's own (the page) that could not be written.
  void NotWritten(std::string_view path, std::string_view reason);
  // After the run: how many were not named.
  void Finish();

 private:
  void Count(std::string_view what, std::string_view path, std::string_view reason);
  void Print(std::string_view what, std::string_view path, std::string_view reason);

  const Variant& variant_;
  const CodePage& code_page_;
  const CodePage& output_code_page_;
  std::FILE* err_;
  ProgressLine* progress_;  // cleared before a line is printed
  bool on_terminal_;
  std::size_t gaps_ = 0;
};

}  // namespace brenfold::cli
