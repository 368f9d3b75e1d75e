/*
 * Keeps a page current by running RunMakeIndex again whenever the tree changes. RunWatch opens a
 * change stream on the resolved text folder, makes a first run, then loops: the gatherer turns the
 * stream's changes into one batch, and each batch leads to one more run with the same command.
 * OwnFilesOf works out which paths the runs themselves write, and the gatherer is given them. When
 * the stream breaks, a clock stream takes its place and the loop goes on.
 */
#include "cli/run_watch.h"

#include <memory>
#include <optional>
#include <string>

#include "cli/run_make_index.h"
#include "cli/update_record.h"
#include "indexing/core_setup.h"
#include "indexing/text_rules.h"
#include "platform/change_stream.h"
#include "platform/clock_stream.h"
#include "platform/memory.h"
#include "platform/null_device.h"
#include "platform/path_rules.h"

namespace brenfold::cli {

namespace {

// The folder of the page's data (the full-text index), written with the page.
constexpr const char* kPageDataFolder = "mstext.files";

const platform::PathRules& Rules() {
  return platform::kNativePathRules;
}

// `path` relative to `top`, both as ResolveFolder() gives them; nothing where it is not
// inside.
std::optional<std::string> Inside(const std::string& top, const std::string& path) {
  // The top itself gives an empty string, which is a result and not the same as nothing.
  if (path == top) return std::string();
  std::string prefix = top;
  // With '/' as separator, "/a" becomes "/a/", so "/a/b" gives "b" while "/ab" is outside. A root
  // that already ends in '/' gets no second one, as no path begins with "//".
  if (prefix.empty() || prefix.back() != Rules().separator) prefix += Rules().separator;
  if (!path.starts_with(prefix)) return std::nullopt;
  return path.substr(prefix.size());
}

// Inside() compares text alone, so the folder is resolved first; one that cannot be resolved
// counts as outside.
std::optional<std::string> FolderInside(platform::FileSystem& file_system, const std::string& top,
                                        const std::string& folder) {
  const std::optional<platform::ResolvedFolder> resolved = file_system.ResolveFolder(folder);
  if (!resolved) return std::nullopt;
  return Inside(top, resolved->path);
}

void Say(std::FILE* err, const std::string& line) {
  std::fprintf(err, "brenfold-cli: %s\n", line.c_str());
  std::fflush(err);
}

}  // namespace

OwnFiles OwnFilesOf(const CommandLine& command, platform::FileSystem& file_system,
                    const std::string& top) {
  OwnFiles own;
  own.separator = Rules().separator;
  if (const auto output = FolderInside(file_system, top, command.output_folder)) {
    own.folder = *output;
    own.names = {std::string(kIndexFileName), std::string(kRecordFileName)};
    own.subfolders = {kPageDataFolder};
  } else {
    // An empty string would stand for the top itself, and no path can hold a NUL.
    own.folder = std::string(1, '\0');  // names no folder of the tree
  }
  if (command.list_format) {
    const std::string& list = command.list_path;
    // Where '/' is a name end, "out/list.txt" splits into "out/" and "list.txt". The folder keeps
    // its separator, so "/list.txt" gives "/" and not an empty folder.
    const std::size_t end = list.find_last_of(Rules().name_ends);
    const std::string folder = end == std::string::npos ? "." : list.substr(0, end + 1);
    const std::string name = end == std::string::npos ? list : list.substr(end + 1);
    // Looked up apart from the output folder, since the list may lie in the tree when the page
    // does not.
    if (const auto inside = FolderInside(file_system, top, folder)) {
      own.elsewhere.emplace_back(*inside, name);
    }
  }
  return own;
}

int RunWatch(const CommandLine& command, platform::FileSystem& file_system, std::FILE* out,
             std::FILE* err, const WatchTiming& timing) {
  CommandLine update = command;
  update.update = true;
  const std::optional<platform::ResolvedFolder> top =
      file_system.ResolveFolder(command.text_folder);
  if (!top) return RunMakeIndex(update, file_system, out, err);  // which says why

  const OwnFiles own = OwnFilesOf(command, file_system, top->path);
  platform::WatchRequest request;
  request.top = top->path;
  request.names = NameEncodingOf(VariantOf(command));
  request.way = platform::WatchWayFromEnvironment();
  // The names are empty just where the output folder is outside the tree, and then there is no
  // data folder to skip.
  if (own.names.size() > 0) {
    request.skipped.push_back(own.folder.empty() ? kPageDataFolder
                                                 : own.folder + own.separator + kPageDataFolder);
  }
  // Watched before the first run, so that nothing written during it is missed.
  std::string note;
  std::unique_ptr<platform::ChangeStream> stream = platform::WatchTree(request, &note);
  if (!note.empty()) Say(err, note);
  // A count of 60000 reads as 60 s; the division drops fractions, so 1500 reads as 1 s.
  const std::string every =
      "the page is updated every " + std::to_string(timing.clock.count() / 1000) + " s";
  Say(err, "watching " + command.text_folder + " (" + stream->Description() + ")" +
               (stream->Complete() ? "" : "; " + every));

  const int status = RunMakeIndex(update, file_system, out, err);
  // Other failures go on to the loop, where the next change brings another try.
  if (status == kExitUsage) return status;
  std::FILE* nowhere = std::fopen(platform::kNullDevice, "w");
  if (nowhere == nullptr) nowhere = out;
  auto gatherer = std::make_unique<ChangeGatherer>(*stream, own, timing);
  for (;;) {
    const GatheredChanges changes = gatherer->Next();
    for (const std::string& line : changes.notes) Say(err, line);
    if (changes.broken) {
      Say(err, "the watch of the tree stopped telling changes; " + every);
      // The gatherer is built on *stream, so it goes before the assignment below destroys that
      // stream.
      gatherer.reset();
      stream = platform::StartClockStream();
      gatherer = std::make_unique<ChangeGatherer>(*stream, own, timing);
    }
    // The status is not looked at: a failed update has printed its message, and the watch goes on.
    RunMakeIndex(update, file_system, nowhere, err);
    std::fflush(nowhere);
    // What the run's threads freed in their own arenas goes back, so that memory between
    // updates stays what the tree needs, however many came before.
    platform::GiveBackFreedMemory();
  }
}

}  // namespace brenfold::cli
