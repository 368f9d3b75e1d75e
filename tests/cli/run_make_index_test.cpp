// What brenfold-cli does when something throws part way: the real page file beneath, an
// exception put in where the scan or the page writer calls the file system.
#include "cli/run_make_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "cli/gap_lines.h"
#include "indexing/code_page.h"
#include "support/fake_file_system.h"
#include "support/stream_files.h"
#include "support/temp_dir.h"

namespace brenfold::cli {
namespace {

using testing::Drain;
using testing::ReadFile;
using testing::StreamFiles;
using testing::TempDir;

enum class Where { kScan, kPageWrite };

// The native file system, with `thrown` thrown from a listing or from the page's first write.
class ThrowingFileSystem final : public platform::FileSystem {
 public:
  ThrowingFileSystem(platform::TemporaryFiles way, Where where, std::function<void()> thrown)
      : native_(platform::MakeNativeFileSystem(way)), where_(where), thrown_(std::move(thrown)) {}

  std::optional<platform::FolderListing> ListFolder(const std::string& path,
                                                    const platform::FolderIdSet& listed,
                                                    platform::IoError* error) override {
    if (where_ == Where::kScan) thrown_();
    return native_->ListFolder(path, listed, error);
  }
  std::unique_ptr<platform::EntryProbe> StartProbe() override { return native_->StartProbe(); }
  std::optional<platform::ResolvedFolder> ResolveFolder(const std::string& path) override {
    return native_->ResolveFolder(path);
  }
  std::unique_ptr<platform::ReplacementFile> StartReplacement(const std::string& target,
                                                              platform::IoError* error) override {
    auto file = native_->StartReplacement(target, error);
    if (!file) return nullptr;
    return std::make_unique<File>(std::move(file), thrown_);
  }

 private:
  class File final : public platform::ReplacementFile {
   public:
    File(std::unique_ptr<platform::ReplacementFile> file, std::function<void()> thrown)
        : file_(std::move(file)), thrown_(std::move(thrown)) {}
    bool Write(const char* data, std::size_t size, platform::IoError* error) override {
      // Part of the page is on the disk when it throws.
      if (!file_->Write(data, size, error)) return false;
      thrown_();
      return true;
    }
    bool TruncateTo(std::uint64_t size, platform::IoError* error) override {
      return file_->TruncateTo(size, error);
    }
    bool Commit(platform::IoError* error) override { return file_->Commit(error); }

   private:
    std::unique_ptr<platform::ReplacementFile> file_;
    std::function<void()> thrown_;
  };

  std::unique_ptr<platform::FileSystem> native_;
  Where where_;
  std::function<void()> thrown_;
};

TEST(RunMakeIndex, AnExceptionEndsTheRunWithAMessageStatusTwoAndTheOldPage) {
  const struct {
    const char* name;
    Where where;
    std::function<void()> thrown;
    const char* message;
  } cases[] = {
      {"out of memory writing", Where::kPageWrite, [] { throw std::bad_alloc(); },
       "brenfold-cli: std::bad_alloc\n"},
      {"out of memory scanning", Where::kScan, [] { throw std::bad_alloc(); },
       "brenfold-cli: std::bad_alloc\n"},
      {"another error", Where::kPageWrite, [] { throw std::runtime_error("broken"); },
       "brenfold-cli: broken\n"},
      {"not even an exception", Where::kPageWrite, [] { throw 42; },
       "brenfold-cli: unknown error\n"},
  };
  for (const platform::TemporaryFiles way :
       {platform::TemporaryFiles::kUnnamedWherePossible, platform::TemporaryFiles::kNamed}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (way == platform::TemporaryFiles::kNamed ? ", named" : ", unnamed"));
      TempDir dir;
      for (int i = 0; i < 20; ++i) dir.Write("t/f" + std::to_string(i) + ".txt", "text\n");
      dir.Write("out/mstext.htm", "old page");
      ThrowingFileSystem file_system(way, c.where, c.thrown);
      CommandLine command;
      command.action = CommandLine::Action::kMakeIndex;
      command.text_folder = dir / "t";
      command.output_folder = dir / "out";
      StreamFiles streams;
      ASSERT_TRUE(streams.ok());
      std::FILE* out = streams.out;
      std::FILE* err = streams.err;
      EXPECT_EQ(RunMakeIndex(command, file_system, out, err), kExitOutputError);
      EXPECT_EQ(Drain(err), c.message);
      const std::string found = Drain(out);
      // The found files were printed before the page was begun.
      EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), c.where == Where::kScan ? 0 : 20);
      EXPECT_EQ(ReadFile(dir / "out/mstext.htm"), "old page");
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
        names.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(names, std::vector<std::string>{"mstext.htm"});
    }
  }
}

// Folders that could not be listed and files that could not be read are named on standard
// error, 20 at most and then how many more, and the page is written all the same.
TEST(RunMakeIndex, NamesWhatItCouldNotListOrReadUpToTwentyAndCountsTheRest) {
  // Paths spelt as the platform spells them, as brenfold-cli takes them.
  const std::string t = std::string(1, platform::kNativePathRules.separator) + "t";
  const auto in_t = [&t](const std::string& name) {
    return t + platform::kNativePathRules.separator + name;
  };
  for (const int unreadable : {2, 20, 26}) {
    SCOPED_TRACE(unreadable);
    testing::FakeFileSystem fs(platform::kNativePathRules);
    fs.AddFile(in_t("a.txt"), "a\n");
    fs.AddUnreadableFolder(in_t("closed"));
    for (int i = 1; i < unreadable; ++i) {
      fs.AddUnreadableFile(in_t("s" + std::to_string(10 + i) + ".txt"), "secret\n");
    }
    fs.AddFolder(std::string(1, platform::kNativePathRules.separator) + "out");
    CommandLine command;
    command.action = CommandLine::Action::kMakeIndex;
    command.text_folder = t;
    command.output_folder = std::string(1, platform::kNativePathRules.separator) + "out";
    command.threads = 4;
    testing::StreamFiles streams;
    ASSERT_TRUE(streams.ok());
    EXPECT_EQ(RunMakeIndex(command, fs, streams.out, streams.err), kExitWritten);
    std::string expected = "brenfold-cli: cannot list " + in_t("closed") + ": Permission denied\n";
    for (int i = 1; i < std::min(unreadable, 20); ++i) {
      expected += "brenfold-cli: cannot read " + in_t("s" + std::to_string(10 + i) + ".txt") +
                  ": Permission denied\n";
    }
    if (unreadable > 20) {
      expected += "brenfold-cli: " + std::to_string(unreadable - 20) +
                  " more folders or files could not be listed or read\n";
    }
    EXPECT_EQ(Drain(streams.err), expected);
    const std::string found = Drain(streams.out);
    EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), unreadable);
    ASSERT_EQ(fs.committed.size(), 1u);
    EXPECT_NE(fs.committed.begin()->second.find("a.txt </a>"), std::string::npos);
  }
}

// On a terminal a name's control characters show as '?', as the found lines show them.
TEST(GapLines, NamesShowOnATerminalAsFoundLinesDo) {
  const CodePage code_page("UTF-8");
  for (const bool on_terminal : {false, true}) {
    testing::StreamFiles streams;
    ASSERT_TRUE(streams.ok());
    GapLines gaps(kBrenfold, code_page, streams.err, on_terminal);
    gaps.FileNotRead("/t/a\x1b[2Jb\n\xC3\xA9.txt", "Permission denied");
    gaps.Finish();
    EXPECT_EQ(Drain(streams.err),
              on_terminal
                  ? "brenfold-cli: cannot read /t/a?[2Jb?\xC3\xA9.txt: Permission denied\n"
                  : "brenfold-cli: cannot read /t/a\x1b[2Jb\n\xC3\xA9.txt: Permission denied\n");
  }
}

}  // namespace
}  // namespace brenfold::cli
