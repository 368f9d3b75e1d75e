// brenfold-cli: the Make Index command for scripts, servers and benchmarks.
#include <cstdio>

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/run_make_index.h"
#include "cli/run_watch.h"
#include "indexing/core_setup.h"
#include "platform/console.h"
#include "platform/stop_signals.h"

namespace {

// Printed after kUsage for --help. Adjacent literals join into one string, so each line brings its
// own "\n". The text repeats facts kept in code and must change with them: the 20 lines of
// GapLines::kMostLines, the 1 to 1024 of ParseThreads, the 8 MiB of kBulkFileBytes, and the option
// names ParseCommandLine accepts. An example link has to follow a space or '(' to be respelt for
// the platform; one at the very start of a line would keep its slashes.
constexpr const char* kHelp =
    "Makes mstext.htm in OUTPUT_FOLDER: an index page that links every .txt, .htm, .html\n"
    "and .mht file below TEXT_FOLDER with its size, and shows the first lines of every\n"
    ".txt file. The links lead from the page to the files: ./sub/a.txt where the page is\n"
    "in TEXT_FOLDER itself, else the way from OUTPUT_FOLDER to it (../docs/sub/a.txt).\n"
    "The found files are printed one per line; on a terminal, control characters in\n"
    "their names show as '?'. Folders that cannot be listed and files that cannot be\n"
    "read are named on standard error (20 at most, then a count).\n"
    "\n"
    "  --legacy   behave as brenfold-legacy: listing order, CR line ends, bytes as they are\n"
    "  --searchable\n"
    "             write a searchable page instead: the same links, sizes and first lines,\n"
    "             in a list that a search box filters as one types (by names, folders\n"
    "             and first lines, letter case and accents ignored), that sorts by\n"
    "             folder order, name, size or date and narrows to a folder. It opens\n"
    "             quickly however many files the tree holds, from disk as from a server,\n"
    "             and needs JavaScript\n"
    "  --full-text\n"
    "             write the searchable page with an index of the whole text of every\n"
    "             file beside it, in OUTPUT_FOLDER/mstext.files: its search also finds\n"
    "             the files whose text holds every word (the last as a prefix, \"quoted\n"
    "             words\" as a phrase), with the beginning of each one's text. The page\n"
    "             loads the index only as a search needs it and lists and searches\n"
    "             names without it. Each run keeps the index of the run before it, for\n"
    "             a page opened before; not with --legacy\n"
    "  --update   make the same page as a full run, but keep beside it (mstext.record)\n"
    "             each text file's first lines, and take them from there instead of\n"
    "             reading a file found with the same identity, size, modified and\n"
    "             change time as the last --update found it (a file written within two\n"
    "             seconds of that run is read again). A record that is missing, damaged,\n"
    "             of another version or made with other options, in another locale or\n"
    "             for another output folder means a full run, said on standard error.\n"
    "             The list of --list is made whole as ever\n"
    "  --watch    make the page as --update does, then stay and keep it current until\n"
    "             stopped (Ctrl-C, SIGTERM: the last page stays whole): changes in the\n"
    "             tree, gathered until quiet for 0.15 s (0.6 s at most), are written as one\n"
    "             new update. On Linux through inotify, a watch a folder, where they fit\n"
    "             what is left of fs.inotify.max_user_watches, else through fanotify where\n"
    "             permitted (root); on Windows through ReadDirectoryChangesW. Lost changes\n"
    "             (a queue that overflowed) and folders that could not be watched are said\n"
    "             on standard error and looked at again; where the tree cannot be watched\n"
    "             the page is updated every 10 s. The found files are printed for the\n"
    "             first page only; the page's own files never wake it\n"
    "  -0, --null end each found file with a NUL byte instead of a new line, and print\n"
    "             names as they are (for xargs -0)\n"
    "  --threads N\n"
    "             list folders and read files on N threads at once (1 to 1024; by default\n"
    "             one a processor it may use, at least 8 and at most 16, and up to 64\n"
    "             while a cold disk keeps them waiting); --threads 1 does one thing after\n"
    "             another. The page and the found files are the same for every N\n"
    "  --base HREF\n"
    "             start every link with HREF instead, for a page served from a web server\n"
    "             that mirrors the tree (--base https://example.org/docs gives\n"
    "             https://example.org/docs/sub/a.txt); HREF goes in as given, but for\n"
    "             & < > \", which become entities\n"
    "  --exclude PATTERN\n"
    "             leave out what PATTERN matches, written as in a .gitignore and\n"
    "             relative to TEXT_FOLDER: * and ? within a name, [a-z], ** across\n"
    "             folders, a trailing / for folders only, a leading / for TEXT_FOLDER's\n"
    "             own entries, ! to take back in what an earlier pattern left out (the\n"
    "             last that matches decides). A pattern without / matches a name at any\n"
    "             depth, folders too; a folder left out is not even listed. Names are\n"
    "             matched as the page shows them, on Windows with letter case aside.\n"
    "             May be given more than once\n"
    "  --exclude-from FILE\n"
    "             the patterns of FILE (UTF-8), one a line; # starts a comment\n"
    "  --list FORMAT FILE\n"
    "             write beside the page every entry as data, in the page's order, to\n"
    "             FILE (whole or not at all, as the page): ndjson, a JSON object a line;\n"
    "             csv, with a header row; or bulk, the ndjson documents each after an\n"
    "             index action with an id of its path's digest, as the bulk APIs of\n"
    "             OpenSearch and Elasticsearch take them, in files FILE.0001, FILE.0002\n"
    "             and on of at most 8 MiB each (those of an earlier, longer run beyond\n"
    "             them are removed). Fields: path (UTF-8, / between names), raw (the\n"
    "             name's bytes where path is not them, \\xHH escaped), name, folder,\n"
    "             size, modified (RFC 3339, UTC), preview (its lines, 1024 characters in\n"
    "             all), truncated, encoding; null where it does not apply. FILE - writes\n"
    "             ndjson or csv to standard output, and the found files are not printed\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 page written, 1 no file found, 2 the page could not be written,\n"
    "3 the page was written but the found files could not all be printed, 64 wrong usage.\n";

}  // namespace

// Sets up the process, parses the arguments, answers help, version and usage errors on the spot,
// and otherwise brings the paths into the variant's encoding before handing the command to
// RunWatch or RunMakeIndex. Their result is the exit status.
int main(int argc, char** argv) {
  namespace platform = brenfold::platform;
  // Before any thread: a stop signal removes the unfinished page, whichever thread runs.
  platform::TakeStopSignals();
  // Standard output going away must not stop the page half way; writes report it instead.
  platform::PrepareProcess();
  using brenfold::cli::CommandLine;
  CommandLine command = brenfold::cli::ParseCommandLine(platform::ProgramArguments(argc, argv));
  // Three of the four actions return from here, so the code below can count on two folders and
  // options that passed the checks of ParseCommandLine.
  switch (command.action) {
    case CommandLine::Action::kHelp:
      // Only the help text goes through WithLinksSpeltBy; the usage line holds no links. Both are
      // passed as arguments to %s, not as the format, so a percent sign in them would print as
      // itself.
      std::printf("%s\n\n%s", brenfold::cli::kUsage,
                  brenfold::cli::WithLinksSpeltBy(platform::kNativePathRules, kHelp).c_str());
      // Asking for help is a success, so scripts see the same status as for a page written.
      return brenfold::cli::kExitWritten;
    case CommandLine::Action::kVersion:
      std::printf("brenfold-cli %s\n", brenfold::cli::kVersion);
      return brenfold::cli::kExitWritten;
    case CommandLine::Action::kUsageError:
      // Goes to standard error, so that output piped to another program stays free of it. The text
      // ends its own last line, and fputs adds nothing.
      std::fputs(brenfold::cli::UsageErrorText(command.error).c_str(), stderr);
      return brenfold::cli::kExitUsage;
    case CommandLine::Action::kMakeIndex: break;
  }

  // brenfold-legacy holds names as code page bytes, the folder arguments and the link base
  // too.
  const platform::NameEncoding names = brenfold::NameEncodingOf(brenfold::cli::VariantOf(command));
  // Pointers let the loop change both folders where they stand. Each string is moved out and
  // assigned back, so it holds a value again after its step.
  for (std::string* name : {&command.text_folder, &command.output_folder}) {
    *name = platform::NameOfArgument(std::move(*name), names);
  }
  // A file to read is a path and gets converted like the folders. A pattern is left as typed,
  // since ReadExcludePatterns turns it into UTF-8 itself; converting it here too would do it
  // twice.
  for (brenfold::cli::ExcludeSource& source : command.excludes) {
    if (source.from_file) source.text = platform::NameOfArgument(std::move(source.text), names);
  }
  // "-" is a marker rather than a name: ListFiles::Start compares it literally to choose standard
  // output, so it must arrive unchanged. Without --list the path is empty and passes through here
  // as well; list_format is what tells whether a list was asked for.
  if (command.list_path != "-") {
    command.list_path = platform::NameOfArgument(std::move(command.list_path), names);
  }
  // Stays unset when --base was not given, which differs from an empty base given as "--base=".
  if (command.link_base) *command.link_base = platform::NameOfArgument(*command.link_base, names);
  // Made with the same encoding the paths were just converted to, so both sides agree on how a
  // name is held. It lives until main returns, and the run borrows it by reference.
  const auto file_system = platform::MakeNativeFileSystem(names);
  // Parsing has already refused --watch with a list on standard output, so a list asked for here
  // goes to files.
  if (command.watch) return brenfold::cli::RunWatch(command, *file_system, stdout, stderr);
  return brenfold::cli::RunMakeIndex(command, *file_system, stdout, stderr);
}
