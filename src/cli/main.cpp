// brenfold-cli: the Make Index command for scripts, servers and benchmarks.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "cli/terminal_window.h"
#include "indexing/make_index.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitOutputError = 2;
constexpr int kExitLinesLost = 3;  // the page was written, the found files not all printed
constexpr int kExitUsage = 64;     // EX_USAGE

constexpr const char* kHelp =
    "Makes mstext.htm in OUTPUT_FOLDER: an index page that links every .txt, .htm, .html\n"
    "and .mht file below TEXT_FOLDER with its size, and shows the first lines of every\n"
    ".txt file. The found files are printed one per line.\n"
    "\n"
    "  --legacy   behave as brenfold-legacy: listing order, CR line ends, bytes as they are\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 page written, 1 no file found, 2 the page could not be written,\n"
    "3 the page was written but the found files could not all be printed, 64 wrong usage.\n";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // Standard output going away must not stop the page half way; writes report it instead.
  std::signal(SIGPIPE, SIG_IGN);
  using brenfold::cli::CommandLine;
  const CommandLine command =
      brenfold::cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case CommandLine::Action::kHelp:
      std::printf("%s\n\n%s", brenfold::cli::kUsage, kHelp);
      return kExitWritten;
    case CommandLine::Action::kVersion:
      std::printf("brenfold-cli %s\n", brenfold::cli::kVersion);
      return kExitWritten;
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "brenfold-cli: %s\n%s\n", command.error.c_str(), brenfold::cli::kUsage);
      return kExitUsage;
    case CommandLine::Action::kMakeIndex: break;
  }

  const brenfold::Variant& variant =
      command.legacy ? brenfold::kBrenfoldLegacy : brenfold::kBrenfold;
  const brenfold::CodePage code_page = brenfold::CodePage::FromLocale();
  const brenfold::Collation collation = brenfold::Collation::FromEnvironment();
  const auto file_system = brenfold::platform::MakeNativeFileSystem();
  const brenfold::IndexingContext context{variant, *file_system, code_page, collation};

  std::optional<brenfold::cli::ProgressLine> progress;
  if (::isatty(STDERR_FILENO)) progress.emplace(stderr);
  brenfold::cli::TerminalWindow window(command.text_folder, command.output_folder, variant,
                                       code_page, stdout, stderr, progress ? &*progress : nullptr);
  const brenfold::MakeIndexOutcome outcome =
      brenfold::MakeIndex(context, window, progress ? &*progress : nullptr);
  // A reader that stops early (brenfold-cli ... | head) is no failure: the page is what
  // counts. Any other lost line is.
  const int output_error = window.FinishOutput();
  const bool lines_lost = output_error != 0 && output_error != EPIPE;
  if (lines_lost) {
    std::fprintf(stderr, "brenfold-cli: standard output: %s\n", std::strerror(output_error));
  }

  switch (outcome.result) {
    case brenfold::MakeIndexOutcome::Result::kWritten:
      return lines_lost ? kExitLinesLost : kExitWritten;
    case brenfold::MakeIndexOutcome::Result::kNotFound: return kExitNotFound;
    case brenfold::MakeIndexOutcome::Result::kOutputError:
      if (!outcome.reason.empty()) std::fprintf(stderr, "%s\n", outcome.reason.c_str());
      return kExitOutputError;
  }
  return kExitOutputError;
}
