#include "cli/run_make_index.h"

#include <cerrno>
#include <exception>
#include <optional>

#include "cli/exclude_option.h"
#include "cli/list_files.h"
#include "cli/terminal_window.h"
#include "cli/update_record.h"
#include "indexing/core_setup.h"
#include "indexing/entry_list.h"
#include "indexing/full_text_index.h"
#include "indexing/make_index.h"
#include "indexing/text_rules.h"
#include "platform/console.h"
#include "platform/name_case.h"

namespace brenfold::cli {

namespace {

// After the page: the list's files take their names.
int FinishList(TerminalWindow& window, ListFiles& list_files, bool lines_lost) {
  std::string failed_path;
  platform::IoError error;
  if (list_files.Finish(&failed_path, &error)) return lines_lost ? kExitLinesLost : kExitWritten;
  if (failed_path != "-") {
    window.NotWritten(failed_path, error.reason);
    return kExitOutputError;
  }
  window.ShowMessage("cannot write standard output: " + error.reason);
  return kExitLinesLost;
}

int Run(const CommandLine& command, platform::FileSystem& file_system, std::FILE* out,
        std::FILE* err) {
  const Variant& variant = VariantOf(command);
  CoreSetUp core(variant, file_system);
  if (command.threads != 0) {
    core.set_threads(command.threads);
  } else {
    core.set_automatic_threads();
  }
  if (command.link_base) core.set_link_base(*command.link_base);
  const IndexingContext& context = core.context();
  const CodePage& code_page = context.code_page;
  const CodePage output_code_page = platform::OutputCodePage(code_page);

  std::unique_ptr<ExcludePatterns> exclude;
  if (!command.excludes.empty()) {
    std::string error;
    const PatternNames names{code_page, !variant.convert_text,
                             platform::NamesIgnoreCase() ? platform::FoldNameCase : nullptr};
    exclude = ReadExcludePatterns(command.excludes, names, file_system, &error);
    if (!exclude) {
      platform::WriteText(err, output_code_page, UsageErrorText(error));
      return kExitUsage;
    }
    core.set_exclude(exclude.get());
  }

  const bool list_to_out = command.list_format && command.list_path == "-";
  const FoundLines found_lines{platform::IsTerminal(out), command.null_ended, list_to_out};
  TerminalWindow window(command.text_folder, command.output_folder, variant, code_page,
                        output_code_page, out, err, found_lines, platform::IsTerminal(err));
  // The list's new files are made before the scan, so that a run that could not keep them
  // stops at once.
  std::unique_ptr<ListFiles> list_files;
  std::optional<EntryList> entry_list;
  if (command.list_format) {
    platform::IoError error;
    list_files = ListFiles::Start(file_system, NameEncodingOf(variant), *command.list_format,
                                  command.list_path, out, &error);
    if (!list_files) {
      window.NotWritten(command.list_path, error.reason);
      return kExitOutputError;
    }
    entry_list.emplace(context, *command.list_format, *list_files);
    core.set_entry_sink(&*entry_list);
  }
  // --update: the earlier run's record, or a full run said so.
  std::unique_ptr<PageRecord> record;
  if (command.update) {
    std::string why_not;
    record = StartRecord(command, context, &why_not);
    if (!why_not.empty()) window.FullRun(RecordPath(context, command.output_folder), why_not);
    core.set_page_record(record.get());
  }
  // The full text is read whole on every run, an update's too.
  if (record && command.full_text) {
    window.FullRun(WithTrailingSeparator(context.path_rules, command.output_folder) +
                       std::string(kFullTextFolderName),
                   "the full text is read whole every run");
  }
  const PageForm form = command.full_text    ? PageForm::kFullText
                        : command.searchable ? PageForm::kSearchable
                                             : PageForm::kClassic;
  const MakeIndexOutcome outcome = MakeIndex(context, window, window, form);
  window.FinishGaps();
  // A reader that stops early (brenfold-cli ... | head) is no failure: the page is what
  // counts. Any other lost line is.
  const int output_error = window.FinishOutput();
  const bool lines_lost = output_error != 0 && output_error != EPIPE;
  if (lines_lost) window.OutputLost(output_error);

  switch (outcome.result) {
    case MakeIndexOutcome::Result::kWritten:
      if (record) {
        // The page stands without it; the next update is a full run then.
        platform::IoError error;
        if (!SaveRecord(*record, context, command.output_folder, &error)) {
          window.NotWritten(RecordPath(context, command.output_folder), error.reason);
        }
      }
      if (list_files) return FinishList(window, *list_files, lines_lost);
      return lines_lost ? kExitLinesLost : kExitWritten;
    case MakeIndexOutcome::Result::kNotFound: return kExitNotFound;
    case MakeIndexOutcome::Result::kOutputError:
      if (!outcome.failed_path.empty()) {
        window.RunFailed(outcome.failed_listing, outcome.failed_path, outcome.reason);
      } else {
        window.NotWritten(
            WithTrailingSeparator(context.path_rules, command.output_folder).append(kIndexFileName),
            outcome.reason);
      }
      return kExitOutputError;
  }
  return kExitOutputError;
}

}  // namespace

int RunMakeIndex(const CommandLine& command, platform::FileSystem& file_system, std::FILE* out,
                 std::FILE* err) {
  // The page is written last and committed in one step: anything thrown comes before that,
  // and unwinding has removed the unfinished page (and cleared the live count) by the
  // time the message is printed.
  try {
    return Run(command, file_system, out, err);
  } catch (const std::exception& error) {
    std::fflush(out);  // the found lines before the message
    std::fprintf(err, "brenfold-cli: %s\n", error.what());
  } catch (...) {
    std::fflush(out);
    std::fprintf(err, "brenfold-cli: unknown error\n");
  }
  return kExitOutputError;
}

}  // namespace brenfold::cli
