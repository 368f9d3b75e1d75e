// brenfold-cli's --exclude, --exclude-from and --list as scripts use them: the run's found
// lines, messages and exit status, and the lists read back by Python's own parsers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_run_posix.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;

TEST(ExcludeOption, PatternsFromTheCommandLineAndFilesInTheOrderGiven) {
  const TempDir dir;
  for (const char* path : {"t/a.txt", "t/b/c.txt", "t/d/e.txt", "t/d/keep.txt", "t/#f.txt"}) {
    dir.Write(path, "x\n");
  }
  dir.MakeFolder("out");
  // A byte-order mark, a comment, a blank line, CR LF line ends, an escaped '#'.
  dir.Write("pats", "\xEF\xBB\xBF# what is not wanted\r\nd/\r\n\r\n\\#f.txt\n");
  for (const bool legacy : {false, true}) {
    std::vector<std::string> arguments{"--exclude", "b", "--exclude-from", dir / "pats"};
    if (legacy) arguments.push_back("--legacy");
    arguments.insert(arguments.end(), {dir / "t", dir / "out"});
    const CliRun run = RunCli(dir, dir.path(), arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/a.txt\n");
    EXPECT_EQ(run.err, "");
  }
  // A pattern given later takes back in what one before left out.
  const CliRun run = RunCli(dir, dir.path(),
                            {"--exclude-from", dir / "pats", "--exclude", "!d/", "--exclude",
                             "e.txt", dir / "t", dir / "out"});
  EXPECT_EQ(run.out, "/b/c.txt\n/d/keep.txt\n/a.txt\n");
}

// A bad pattern or a file of patterns that cannot be read is wrong usage: nothing is
// scanned and the page is left as it was.
TEST(ExcludeOption, ABadPatternIsWrongUsageNamingIt) {
  const TempDir dir;
  dir.Write("t/a.txt", "x\n");
  dir.Write("out/mstext.htm", "old page");
  dir.Write("pats", "ok\n# fine\n[a-\n");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {{"--exclude", "[abc"}, "brenfold-cli: bad pattern [abc: its '[' is not closed"},
      {{"--exclude", "x\\"}, "brenfold-cli: bad pattern x\\: it ends in an escaping '\\'"},
      {{"--exclude", ""}, "brenfold-cli: bad pattern \"\": it names nothing"},
      {{"--exclude", "!"}, "brenfold-cli: bad pattern !: it names nothing"},
      {{"--exclude-from", dir / "pats"}, "brenfold-cli: " + dir / "pats" + ":3: bad pattern [a-: "},
      {{"--exclude-from", dir / "none"}, "brenfold-cli: cannot read " + dir / "none" + ": "},
      {{"--exclude-from", dir / "t"}, "brenfold-cli: cannot read " + dir / "t" + ": not a file"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {dir / "t", dir / "out"});
    const CliRun run = RunCli(dir, dir.path(), arguments);
    EXPECT_EQ(run.status, 64) << row.message;
    EXPECT_EQ(run.err.rfind(row.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("see brenfold-cli --help\nusage: brenfold-cli"), std::string::npos);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(dir / "out/mstext.htm"), "old page");
  }
}

// What read_list.py makes of a list: "ok N", or what is wrong.
std::string ReadBack(const TempDir& dir, const std::string& format, const std::string& list) {
  const std::string command = "python3 '" BRENFOLD_READ_LIST_PY "' " + format + " '" + list +
                              "' '" + dir / "t" + "' '" + dir / "found" + "' > '" + dir / "read" +
                              "' 2>&1";
  std::system(command.c_str());
  return ReadFile(dir / "read");
}

// A tree of awkward names: quotes, commas, a line end, a backslash, bytes that are not UTF-8;
// a file of 5 GiB (sparse), a line past the previews' bound, an empty file, a folder found
// for its name.
void MakeAwkwardTree(const TempDir& dir) {
  dir.Write("t/q\"uote.txt", "say \"hi\"\n");
  dir.Write("t/com,ma.txt", "a,b\nc\n\nd\ne\n");
  dir.Write("t/new\nline.txt", "x\n");
  dir.Write("t/back\\slash.txt", "\\n\n");
  dir.Write("t/caf\xE9.txt", "\xE9t\xE9 \xE0 la plage\n");
  dir.Write("t/sub/deep/long.txt", std::string(3000, 'w') + "\nnext\n");
  dir.Write("t/sub/empty.txt", "");
  dir.Write("t/sub/page.htm", "<p>");
  dir.MakeFolder("t/folder.txt");
  dir.Write("t/big.txt", "1\n2\n3\n4\n");
  std::filesystem::resize_file(dir / "t/big.txt", 5ull << 30);
  dir.MakeFolder("out");
}

TEST(ListOption, EachFormatReadsBackAsTheFoundEntriesAndTheirFiles) {
  if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
  const TempDir dir;
  MakeAwkwardTree(dir);
  const CliRun found = RunCli(dir, dir.path(), {"-0", dir / "t", dir / "out"});
  ASSERT_EQ(found.status, 0) << found.err;
  dir.Write("found", found.out);
  const std::size_t entries =
      static_cast<std::size_t>(std::count(found.out.begin(), found.out.end(), '\0'));
  ASSERT_EQ(entries, 10u);
  std::string lines = found.out;
  std::replace(lines.begin(), lines.end(), '\0', '\n');
  for (const std::string format : {"ndjson", "csv", "bulk"}) {
    for (const bool searchable : {false, true}) {
      std::vector<std::string> arguments{"--list", format, dir / "list", dir / "t", dir / "out"};
      if (searchable) arguments.insert(arguments.begin(), "--searchable");
      const CliRun run = RunCli(dir, dir.path(), arguments);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, lines);  // the found lines as ever
      EXPECT_EQ(
          ReadBack(dir, format, dir / "list"),
          std::string(format == "bulk" ? "files 1\n" : "") + "ok " + std::to_string(entries) + "\n")
          << format;
    }
  }
}

// "-": the list alone on standard output, the same as the file, without found lines.
TEST(ListOption, StandardOutputTakesTheListInsteadOfTheFoundLines) {
  const TempDir dir;
  MakeAwkwardTree(dir);
  for (const std::string format : {"ndjson", "csv"}) {
    const CliRun to_file =
        RunCli(dir, dir.path(), {"--list", format, dir / "list", dir / "t", dir / "out"});
    const CliRun to_out = RunCli(dir, dir.path(), {"--list", format, "-", dir / "t", dir / "out"});
    EXPECT_EQ(to_out.status, 0) << to_out.err;
    EXPECT_EQ(to_out.out, ReadFile(dir / "list"));
    EXPECT_EQ(to_out.err, "");
    EXPECT_NE(ReadFile(dir / "out/mstext.htm").find("long.txt"), std::string::npos);
  }
}

// Bulk files of at most 8 MiB each, between two documents; the files of an earlier, longer
// run beyond the new ones go.
TEST(ListOption, BulkFilesAreBoundAndReplaceThoseOfAnEarlierRun) {
  if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
  const TempDir dir;
  const std::string line(1000, 'z');
  for (int i = 0; i < 8000; ++i) dir.Write("t/f/" + std::to_string(i) + ".txt", line + "\n");
  dir.MakeFolder("out");
  for (const char* stale : {"list.0003", "list.0004", "list.0006"}) dir.Write(stale, "old");
  const CliRun found = RunCli(dir, dir.path(), {"-0", dir / "t", dir / "out"});
  dir.Write("found", found.out);
  const CliRun run =
      RunCli(dir, dir.path(), {"--list", "bulk", dir / "list", dir / "t", dir / "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBack(dir, "bulk", dir / "list"), "files 2\nok 8000\n");
  EXPECT_GT(std::filesystem::file_size(dir / "list.0001"), 8000000u);
  EXPECT_FALSE(std::filesystem::exists(dir / "list.0003"));
  EXPECT_FALSE(std::filesystem::exists(dir / "list.0004"));
  EXPECT_TRUE(std::filesystem::exists(dir / "list.0006"));  // not of a run of this list
  // A shorter run: one file, and the second goes.
  std::filesystem::remove_all(dir / "t/f");
  dir.Write("t/a.txt", "a\n");
  EXPECT_EQ(
      RunCli(dir, dir.path(), {"--list", "bulk", dir / "list", dir / "t", dir / "out"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "list.0001"));
  EXPECT_FALSE(std::filesystem::exists(dir / "list.0002"));
  EXPECT_TRUE(ReadFile(dir / "list.0001").ends_with("\n"));
}

// A list that cannot be made stops the run before the scan; one not written leaves the old.
TEST(ListOption, AListThatCannotBeWrittenIsAnOutputError) {
  const TempDir dir;
  dir.Write("t/a.txt", "a\n");
  dir.Write("out/mstext.htm", "old page");
  dir.Write("old.csv", "old list");
  const CliRun run =
      RunCli(dir, dir.path(), {"--list", "csv", dir / "none/list.csv", dir / "t", dir / "out"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("brenfold-cli: cannot write " + dir / "none/list.csv" + ": ", 0), 0u)
      << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(dir / "out/mstext.htm"), "old page");
  // Nothing found: neither the page nor the list is replaced.
  const CliRun none =
      RunCli(dir, dir.path(), {"--list", "csv", dir / "old.csv", dir / "out", dir / "out"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(ReadFile(dir / "old.csv"), "old list");
}

}  // namespace
}  // namespace brenfold
