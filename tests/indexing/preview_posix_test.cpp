// Previews on the real file system of POSIX systems: a named pipe, a device, a path too long
// for it, entries that change kind between the lookup and the open, and file systems whose
// sizes are exact or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "indexing/page_text.h"
#include "indexing/preview.h"
#include "platform/exact_sizes_posix.h"
#include "platform/file_descriptor_posix.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using platform::FileDescriptor;
using testing::Core;
using testing::FakeFileSystem;
using testing::TempDir;

// The commonest documents, each previewed in each page's code page by uchardet's answer
// (text with a mark or in UTF-8 asks none): the page shows the characters, those that its
// code page lacks as numeric character references.
TEST(GetPreviewText, TheCommonestEncodingsReadRightInEveryCodePage) {
  const std::vector<std::string> german = {
      "Gr\u00FC\u00DFe aus M\u00FCnchen! Das Wetter ist sch\u00F6n, die Stra\u00DFen sind "
      "voller Menschen.",
      "\u00DCbermorgen fahren wir nach K\u00F6ln."};
  const std::vector<std::string> japanese = {
      "日本語のテキストです。これはテストのためのファイルです。", "二行目もあります。"};
  const std::vector<std::string> russian = {"Dear reader,", "This is a short letter.",
                                            "Привет, как дела? Это письмо написано по-русски.",
                                            "Спасибо за внимание."};
  const auto lines_in = [](const char* charset, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    if (std::string_view(charset) == "UTF-8") return text;
    if (std::string_view(charset).starts_with("UTF-16")) {
      const bool big_endian = std::string_view(charset) == "UTF-16BE";
      std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
      for (std::size_t pos = 0; pos < text.size();) {
        const CodePage::Char c = NextUtf8(text, pos);  // all of the BMP here
        const char high = static_cast<char>(c.code_point >> 8);
        const char low = static_cast<char>(c.code_point & 0xFF);
        out += big_endian ? high : low;
        out += big_endian ? low : high;
        pos += c.length;
      }
      return out;
    }
    if (std::string_view(charset).starts_with("UTF-32")) {
      const bool big_endian = std::string_view(charset) == "UTF-32BE";
      std::string out =
          big_endian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
      for (std::size_t pos = 0; pos < text.size();) {
        const CodePage::Char c = NextUtf8(text, pos);
        for (int i = 0; i < 4; ++i) {
          out += static_cast<char>(c.code_point >> (8 * (big_endian ? 3 - i : i)) & 0xFF);
        }
        pos += c.length;
      }
      return out;
    }
    return Utf8ToCodePage(CodePage(charset), text);
  };
  struct Row {
    const char* name;
    std::string content;
    const std::vector<std::string>& lines;
  };
  const Row rows[] = {
      {"UTF-8", lines_in("UTF-8", japanese), japanese},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + lines_in("UTF-8", german), german},
      {"UTF-16LE with a mark", lines_in("UTF-16LE", japanese), japanese},
      {"UTF-16BE with a mark", lines_in("UTF-16BE", german), german},
      // Its mark begins with UTF-16LE's, but it is no UTF-16 and puts no NUL into the page.
      {"UTF-32LE with a mark", lines_in("UTF-32LE", german), german},
      {"UTF-32BE with a mark", lines_in("UTF-32BE", japanese), japanese},
      {"Latin-1", lines_in("ISO-8859-1", german), german},
      {"Shift_JIS", lines_in("Shift_JIS", japanese), japanese},
      {"EUC-JP", lines_in("EUC-JP", japanese), japanese},
      {"cp1251 with a few English lines", lines_in("windows-1251", russian), russian},
  };
  for (const char* charset : {"UTF-8", "ISO-8859-1", "EUC-JP"}) {
    FakeFileSystem file_system;
    const Core core(kBrenfold, file_system, charset);
    const PageText page_text(kBrenfold, core.context().code_page);
    for (const Row& row : rows) {
      file_system.AddFile("/a.txt", row.content);
      std::string expected;
      for (std::size_t i = 0; i < row.lines.size() && i < 4; ++i) {
        page_text.AppendName(expected, row.lines[i]);
        expected += "<br>";
      }
      EXPECT_EQ(GetPreviewText(core, "/a.txt"), expected) << row.name << " in " << charset;
    }
  }
}

TEST(GetPreviewText, WhatCannotBeReadGivesTheEmptyPreviewAtOnce) {
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  const Core core(kBrenfold, *file_system);
  dir.MakeFolder("folder.txt");
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0644), 0);  // opening it would block
  EXPECT_EQ(GetPreviewText(core, dir / "folder.txt"), "");
  EXPECT_EQ(GetPreviewText(core, dir / "pipe.txt"), "");
  EXPECT_EQ(GetPreviewText(core, dir / "missing.txt"), "");
  EXPECT_EQ(GetPreviewText(core, "/dev/zero"), "");
  EXPECT_EQ(GetPreviewText(core, dir / std::string(5000, 'n') + ".txt"), "");  // too long
}

// Between the lookup that finds a regular file and the open, something else may take its
// place; only a regular file is opened, so nothing else is ever read.
TEST(EntryProbe, AFileReplacedAfterItsLookupIsOpenedOnlyIfStillARegularFile) {
  struct Row {
    const char* name;
    void (*replace)(const std::string& path);
    bool opened;
  };
  const Row rows[] = {
      {"link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }, false},
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, false},
      {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }, false},
      {"another regular file", [](const std::string& path) { std::ofstream(path) << "L2\r\n"; },
       true},
  };
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  for (const Row& row : rows) {
    const std::string path = dir.Write(std::string(row.name) + ".txt", "L1\r\n");
    const std::unique_ptr<platform::EntryProbe> probe = file_system->StartProbe();
    const std::optional<platform::EntryInfo> info = probe->Stat(path);
    ASSERT_TRUE(info && info->kind == platform::EntryKind::kFile) << row.name;
    ASSERT_EQ(::unlink(path.c_str()), 0);
    row.replace(path);
    const std::unique_ptr<platform::ReadableFile> file = probe->OpenKnownRegularFile(path);
    EXPECT_EQ(file != nullptr, row.opened) << row.name;
  }
}

// The open that sizes an entry listed as a file is the guard too: whatever has taken its
// place since the listing is told for what it is, without waiting and without a failure,
// and only a regular file is read.
TEST(EntryProbe, OpenEntryOpensWhatIsThereNowAndReadsOnlyARegularFile) {
  struct Row {
    const char* name;
    void (*replace)(const std::string& path);
    platform::EntryKind kind;
    std::uint64_t size;  // of a file
  };
  const Row rows[] = {
      {"link to dev zero",
       [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
       platform::EntryKind::kOther, 0},
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       platform::EntryKind::kOther, 0},
      {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); },
       platform::EntryKind::kFolder, 0},
      {"socket",  // cannot be opened at all, but is there
       [](const std::string& path) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         struct sockaddr_un address {};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof address.sun_path);
         path.copy(address.sun_path, path.size());
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       platform::EntryKind::kOther, 0},
      {"grown file", [](const std::string& path) { std::ofstream(path) << "a longer L1\r\n"; },
       platform::EntryKind::kFile, 13},
      {"shrunk file", [](const std::string& path) { std::ofstream(path) << "L"; },
       platform::EntryKind::kFile, 1},
  };
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  const std::unique_ptr<platform::EntryProbe> probe = file_system->StartProbe();
  for (const Row& row : rows) {
    const std::string path = dir.Write(std::string(row.name) + ".txt", "L1\r\n");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    row.replace(path);
    std::optional<platform::EntryInfo> info;
    platform::IoError error;
    const std::unique_ptr<platform::ReadableFile> file = probe->OpenEntry(path, info, &error);
    ASSERT_TRUE(info) << row.name;
    EXPECT_EQ(info->kind, row.kind) << row.name;
    if (row.kind == platform::EntryKind::kFile) {
      EXPECT_EQ(info->size, row.size) << row.name;
    }
    EXPECT_EQ(file != nullptr, row.kind == platform::EntryKind::kFile) << row.name;
    EXPECT_TRUE(error.reason.empty()) << row.name << ": " << error.reason;
  }
}

// A file system whose sizes are not the end of its files' text (/proc says 0 bytes) is
// read to its end all the same.
TEST(GetPreviewText, AFileSizedZeroThatHoldsTextIsPreviewed) {
  auto file_system = platform::MakeNativeFileSystem();
  const Core core(kBrenfold, *file_system);
  struct stat info;
  ASSERT_EQ(::stat("/proc/self/status", &info), 0);
  ASSERT_EQ(info.st_size, 0);
  EXPECT_EQ(GetPreviewText(core, "/proc/self/status").rfind("Name:", 0), 0u);
}

// Where the file system's sizes are exact, reading ends at the size the open file had: a
// file that grows after it was opened is read as it was then, as it is sized.
TEST(EntryProbe, AnOpenFileOnAFileSystemWithExactSizesReadsToItsSizeAtOpening) {
  TempDir dir;
  const FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
  if (!platform::SizesAreExact(folder.get())) GTEST_SKIP() << "sizes here are not exact";
  const std::string path = dir.Write("a.txt", "L1\r\n");
  auto file_system = platform::MakeNativeFileSystem();
  const std::unique_ptr<platform::EntryProbe> probe = file_system->StartProbe();
  std::optional<platform::EntryInfo> info;
  const std::unique_ptr<platform::ReadableFile> file = probe->OpenEntry(path, info);
  ASSERT_NE(file, nullptr);
  std::ofstream(path, std::ios::app) << "L2\r\n";
  char buffer[64];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);
}

}  // namespace
}  // namespace brenfold
