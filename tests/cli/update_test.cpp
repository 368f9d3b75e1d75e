// brenfold-cli --update: the page and the list a full run makes, byte for byte, with no file
// read that is found as the last run found it; a record that cannot be used means a full run,
// said on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/run_make_index.h"
#include "cli/update_record.h"
#include "indexing/core_setup.h"
#include "indexing/page_record.h"
#include "support/forwarding_file_system.h"
#include "support/stream_files.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

namespace fs = std::filesystem;
using testing::Drain;
using testing::ReadFile;
using testing::TempDir;

// What one run inside the test process leaves behind. status stays -1 until RunMakeIndex returns.
// opened holds bare file names in a set, so it shows neither folder, order nor repeated opens; the
// trees below therefore give every file a name of its own.
struct CliRun {
  int status = -1;
  std::string err;
  std::set<std::string> opened;  // the names of the text files opened
};

cli::CommandLine CommandOf(std::vector<std::string> arguments) {
  return cli::ParseCommandLine(arguments);
}

CliRun RunCli(const std::vector<std::string>& arguments) {
  const cli::CommandLine command = CommandOf(arguments);
  // The encoding of file names depends on the variant, so the arguments have to be parsed before
  // the file system is made.
  testing::ForwardingFileSystem files(
      platform::MakeNativeFileSystem(NameEncodingOf(command.legacy ? kBrenfoldLegacy : kBrenfold)));
  // The hook may be called from several threads of a run at once, and std::set does not allow
  // concurrent inserts.
  std::mutex mutex;
  CliRun run;
  files.before_open = [&](const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    // The record would otherwise count as a text file. Every other name that is opened is kept,
    // whatever its kind.
    if (name == cli::kRecordFileName) return;
    const std::lock_guard lock(mutex);
    run.opened.insert(name);
  };
  testing::StreamFiles streams;
  run.status = cli::RunMakeIndex(command, files, streams.out, streams.err);
  run.err = Drain(streams.err);
  return run;
}

// Until every file written so far is older than the record's margin: only then does a run
// keep its previews. A wait for the clock, not a bound on anything.
void WaitPastTimestampMargin() {
  // The extra 200 ms puts the files clearly past the margin rather than on its edge.
  std::this_thread::sleep_for(std::chrono::nanoseconds(PageRecord::kTimestampMarginNs) +
                              std::chrono::milliseconds(200));
}

// The tests spell these names out in the sets they expect, so a file added here may have to be
// added there. The contents differ on purpose in form: one line, two lines, a UTF-8 byte order
// mark, a CRLF ending, and an .htm file, which is opened only by the runs with the full text.
void WriteTree(const TempDir& dir, const std::string& root) {
  dir.Write(root + "/a.txt", "alpha\n");
  dir.Write(root + "/b.txt", "beta line\nsecond\n");
  dir.Write(root + "/e.txt", "\xEF\xBB\xBFwith a mark \xC3\xA9\n");
  dir.Write(root + "/sub/c.txt", "gamma\r\n");
  dir.Write(root + "/sub/d.htm", "<p>d</p>");
}

// One edit made to a tree between its first run and its update. read leaves out fresh.txt, which
// the test adds to every set itself.
struct Change {
  const char* name;
  std::function<void(const TempDir& dir, const std::string& root)> make;
  std::set<std::string> read;  // what the update reads of the text files
};

// One combination of variant and page form. Name() goes into folder names, so it has to differ for
// each combination: {true, false} gives "legacy-classic".
struct Form {
  bool legacy;
  bool searchable;
  std::string Name() const {
    return std::string(legacy ? "legacy" : "brenfold") + (searchable ? "-searchable" : "-classic");
  }
  // The options alone: callers append --update, where wanted, and then the text and output
  // folders.
  std::vector<std::string> Arguments(const std::string& list) const {
    std::vector<std::string> arguments{"--list", "ndjson", list};
    if (legacy) arguments.push_back("--legacy");
    if (searchable) arguments.push_back("--searchable");
    return arguments;
  }
};

// Each change has its own tree and each form its own output folder, so no record serves two cases.
// The work goes in passes over all of them, first runs, then changes, then updates, so that a
// single wait for the timestamp margin is enough for the 32 pairs.
TEST(Update, MakesTheFullRunsPageAndListReadingOnlyWhatChanged) {
  const TempDir dir;
  const std::vector<Change> changes = {
      {"nothing", [](const TempDir&, const std::string&) {}, {}},
      {"changed",
       [](const TempDir& d, const std::string& root) {
         d.Write(root + "/b.txt", "beta line, longer now\n");
       },
       {"b.txt"}},
      {"same size",
       [](const TempDir& d, const std::string& root) {
         // Both texts are 17 bytes long, so the size cannot give this change away; the file's time
         // has to.
         d.Write(root + "/b.txt", "BETA LINE\nSECOND\n");
       },
       {"b.txt"}},
      {"added",
       [](const TempDir& d, const std::string& root) { d.Write(root + "/sub/new.txt", "new\n"); },
       {"new.txt"}},
      {"removed",
       [](const TempDir& d, const std::string& root) { fs::remove(d / (root + "/a.txt")); },
       {}},
      {"renamed",
       [](const TempDir& d, const std::string& root) {
         // A rename keeps content, size and modification time, yet a read is expected: what the
         // record holds for a.txt does not count for another path.
         fs::rename(d / (root + "/a.txt"), d / (root + "/sub/z.txt"));
       },
       {"z.txt"}},
      {"folder renamed",
       [](const TempDir& d, const std::string& root) {
         // The files inside are untouched but their paths are new, so c.txt is read again. d.htm
         // moves too and is still not opened.
         fs::rename(d / (root + "/sub"), d / (root + "/sub2"));
       },
       {"c.txt"}},
      {"touched",
       [](const TempDir& d, const std::string& root) {
         const fs::path path = d / (root + "/b.txt");
         // Content and size stay the same. A new time alone is enough to have the file read.
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
       },
       {"b.txt"}},
  };
  const std::vector<Form> forms = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (std::size_t i = 0; i < changes.size(); ++i) WriteTree(dir, "t" + std::to_string(i));
  // This has to stand between writing the trees and the first runs. Without it those runs would
  // keep no previews, and the updates would read every file.
  WaitPastTimestampMargin();
  // Its time within the margin of the first update's start (here past it, so that however
  // slowly the runs start): it is read again by the next one too, as a file written once
  // more within its timestamp's granularity would need.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::string fresh = "t" + std::to_string(i) + "/fresh.txt";
    dir.Write(fresh, "fresh\n");
    fs::last_write_time(dir / fresh, fs::file_time_type::clock::now() + std::chrono::hours(1));
  }
  // For example "u6-legacy-classic" for an update and "f6-legacy-classic" for the full run beside
  // it. The update pass asks for the same "u" folder again and relies on finding the first run's
  // record still in it.
  const auto out_of = [&](std::size_t i, const Form& form, const char* kind) {
    return dir.MakeFolder(kind + std::to_string(i) + "-" + form.Name());
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    for (const Form& form : forms) {
      const std::string out = out_of(i, form, "u");
      std::vector<std::string> arguments = form.Arguments(out + "/list");
      arguments.insert(arguments.end(), {"--update", dir / ("t" + std::to_string(i)), out});
      const CliRun first = RunCli(arguments);
      ASSERT_EQ(first.status, 0) << first.err;
      EXPECT_NE(first.err.find("a full run, not an update: "), std::string::npos) << first.err;
      EXPECT_NE(first.err.find("there is none"), std::string::npos) << first.err;
    }
  }
  // The four forms share a tree, so it may change only after all of their first runs are done.
  for (std::size_t i = 0; i < changes.size(); ++i) changes[i].make(dir, "t" + std::to_string(i));
  for (std::size_t i = 0; i < changes.size(); ++i) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(changes[i].name) + ", " + form.Name());
      const std::string text = dir / ("t" + std::to_string(i));
      const std::string out = out_of(i, form, "u");
      std::vector<std::string> arguments = form.Arguments(out + "/list");
      arguments.insert(arguments.end(), {"--update", text, out});
      const CliRun update = RunCli(arguments);
      ASSERT_EQ(update.status, 0) << update.err;
      // Silence shows that the record was used, since a fallback to a full run is said here.
      EXPECT_EQ(update.err, "");
      std::set<std::string> read = changes[i].read;
      read.insert("fresh.txt");
      // Equality checks both directions: a changed file that was skipped fails, and so does an
      // unchanged one that was read. For "renamed" the set is fresh.txt and z.txt.
      EXPECT_EQ(update.opened, read);

      // The full run gets its own folder, so that it cannot overwrite the page and list it is
      // compared with.
      const std::string full = out_of(i, form, "f");
      std::vector<std::string> full_arguments = form.Arguments(full + "/list");
      full_arguments.insert(full_arguments.end(), {text, full});
      ASSERT_EQ(RunCli(full_arguments).status, 0);
      EXPECT_EQ(ReadFile(out + "/mstext.htm"), ReadFile(full + "/mstext.htm"));
      EXPECT_EQ(ReadFile(out + "/list"), ReadFile(full + "/list"));
    }
  }
}

// Each case spoils a good record or asks for something it was not made for, expects a full run
// with the reason given, and then checks that the record left by that run works.
TEST(Update, ARecordThatCannotBeUsedMeansAFullRunSaid) {
  const TempDir dir;
  WriteTree(dir, "t");
  WaitPastTimestampMargin();
  const std::string text = dir / "t";
  const std::string out = dir.MakeFolder("out");
  const std::string record = out + "/" + std::string(cli::kRecordFileName);
  ASSERT_EQ(RunCli({"--update", text, out}).status, 0);
  // An update that opens nothing proves the record usable, so that the refusals below come from
  // what each case does to it.
  ASSERT_EQ(RunCli({"--update", text, out}).opened, std::set<std::string>{});
  const std::string good = ReadFile(record);
  const std::string magic = "brenfold page record\n";
  ASSERT_TRUE(good.starts_with(magic));
  // A valid record made for something else than this run.
  const auto made_for = [&](const std::function<void(RecordMaking&)>& change) {
    // Starts from the making of the real command and changes one field. The bytes are a
    // well-formed record, so it can be refused only for that field and not as damaged.
    const cli::CommandLine command = CommandOf({"--update", text, out});
    const auto files = platform::MakeNativeFileSystem();
    CoreSetUp core(kBrenfold, *files);
    RecordMaking making = cli::MakingOf(command, core.context());
    change(making);
    PageRecord other(making, 0);
    other.Start(0);
    return other.Bytes();
  };
  // The name is spelt out here and has to stay the same as cli::kRecordFileName.
  const auto write = [&](const std::string& bytes) { dir.Write("out/mstext.record", bytes); };
  // options go to the update, to the one after it and to the full run compared with them. said is
  // a part of the expected message.
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> options;
    const char* said;
    std::string output = "out";
  };
  std::string flipped = good;
  // Flips one bit in the middle, as 'a' (0x61) would become 'A' (0x41), and leaves the length
  // alone.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x20);
  std::string older = good;
  // Changes the byte right after the 21 bytes of the magic text. The expected message names the
  // version, not damage, so the version has to be judged first.
  older[magic.size()] = 0;
  const std::vector<Case> cases = {
      {"missing", [&] { fs::remove(record); }, {}, "there is none"},
      {"damaged", [&] { write(flipped); }, {}, "it is damaged"},
      {"cut short", [&] { write(good.substr(0, good.size() - 3)); }, {}, "it is damaged"},
      {"foreign", [&] { write("<html>not a record</html>\n"); }, {}, "it is no record of"},
      {"older version", [&] { write(older); }, {}, "an older version of the record"},
      {"other options",
       [&] { write(good); },
       {"--base", "https://example.org/"},
       "made with other options"},
      {"other form", [&] { write(good); }, {"--searchable"}, "made with other options"},
      {"other variant", [&] { write(good); }, {"--legacy"}, "made with other options"},
      {"other locale",
       [&] { write(made_for([](RecordMaking& making) { making.locale += "x"; })); },
       {},
       "made in another locale"},
      {"other program",
       [&] { write(made_for([](RecordMaking& making) { making.program = "0.1"; })); },
       {},
       "another version of the program or its libraries"},
      {"moved output folder",
       [&] {
         // The record is written before the rename, so that it moves along with the folder.
         write(good);
         fs::rename(out, dir / "moved");
       },
       {},
       "for an output folder elsewhere",
       "moved"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    if (!fs::exists(out)) dir.MakeFolder("out");
    each.make();
    const std::string output = dir / each.output;
    std::vector<std::string> arguments = each.options;
    arguments.insert(arguments.end(), {"--update", text, output});
    const CliRun update = RunCli(arguments);
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_NE(update.err.find("a full run, not an update: "), std::string::npos) << update.err;
    EXPECT_NE(update.err.find(each.said), std::string::npos) << update.err;
    EXPECT_EQ(update.opened, (std::set<std::string>{"a.txt", "b.txt", "c.txt", "e.txt"}));
    const std::string full = dir.MakeFolder("full");
    // The page depends on the options, so the full run needs the same ones to be comparable.
    std::vector<std::string> full_arguments = each.options;
    full_arguments.insert(full_arguments.end(), {text, full});
    ASSERT_EQ(RunCli(full_arguments).status, 0);
    EXPECT_EQ(ReadFile(output + "/mstext.htm"), ReadFile(full + "/mstext.htm"));
    // The record it wrote serves the next update.
    const CliRun next = RunCli(arguments);
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(next.opened, std::set<std::string>{});
    // The folder has to have its old name back before the write below, which goes into "out".
    if (each.output != "out") fs::rename(output, out);
    write(good);
  }
}

}  // namespace
}  // namespace brenfold

namespace brenfold {
namespace {

// The full text is read whole every run: an update with it says so and writes what a full
// run writes; a record made without it is not used.
TEST(Update, WithTheFullTextEveryFileIsReadAndItSaysSo) {
  const TempDir dir;
  WriteTree(dir, "t");
  const std::string text = dir / "t";
  const std::string out = dir.MakeFolder("out");
  const std::string full = dir.MakeFolder("full");
  ASSERT_EQ(RunCli({"--update", text, out}).status, 0);
  // Past the margin a run could keep its previews, so the reads expected below are due to the full
  // text and not to fresh timestamps.
  WaitPastTimestampMargin();
  const CliRun other = RunCli({"--update", "--full-text", text, out});
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_NE(other.err.find("made with other options"), std::string::npos) << other.err;
  const CliRun again = RunCli({"--update", "--full-text", text, out});
  ASSERT_EQ(again.status, 0) << again.err;
  // The run before this one replaced the record with one made with --full-text, so the options now
  // agree.
  EXPECT_EQ(again.err.find("made with other options"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("the full text is read whole every run"), std::string::npos)
      << again.err;
  // d.htm is read here, unlike in the runs without the full text. generations is not part of the
  // tree, but it is opened through the same hook.
  EXPECT_EQ(again.opened,
            (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.htm", "e.txt", "generations"}));
  // Two runs each, so that the generations agree.
  for (int run = 0; run < 2; ++run) ASSERT_EQ(RunCli({"--full-text", text, full}).status, 0);
  // The output folder has had two runs with the full text, other and again, after one without it.
  // The pages can agree only if that first run does not count as a generation.
  EXPECT_EQ(ReadFile(out + "/mstext.htm"), ReadFile(full + "/mstext.htm"));
}

}  // namespace
}  // namespace brenfold
