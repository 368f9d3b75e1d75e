// brenfold-cli.exe end to end: the page, its found lines to a file, a pipe and the null
// device, its messages and exit status. Run under code page 1252 and 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "cli/cli_start_win32.h"
#include "support/win32_files.h"

namespace brenfold {
namespace {

using platform::Utf8ToWide;
using testing::Is932;
using testing::MakeFolderWide;
using testing::ReadFile;
using testing::ShortNameOf;
using testing::TempDir;
using testing::Win32LongPaths;
using testing::WriteWide;

struct CliRun {
  DWORD status;
  std::string out;
  std::string err;
};

// Where brenfold-cli.exe's found lines go: a file, the null device, a pipe read to its end.
enum class Output { kFile, kNul, kPipe };

CliRun RunCli(const TempDir& dir, const std::wstring& arguments, Output output = Output::kFile) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring out_path = Utf8ToWide(dir / "stdout");
  const std::wstring err_path = Utf8ToWide(dir / "stderr");
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE pipe_end = INVALID_HANDLE_VALUE;  // the end this test reads
  switch (output) {
    case Output::kFile:
      out = ::CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                          0, nullptr);
      break;
    case Output::kNul:
      out = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
      break;
    case Output::kPipe:
      if (::CreatePipe(&pipe_end, &out, &inherit, 0)) {
        ::SetHandleInformation(pipe_end, HANDLE_FLAG_INHERIT, 0);
      }
      break;
  }
  const HANDLE err = ::CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, 0, nullptr);
  PROCESS_INFORMATION process{};
  CliRun run{~0u, {}, {}};
  const bool started = testing::StartCli(dir.path(), arguments, out, err, process);
  ::CloseHandle(out);  // the pipe ends once the program's end is closed
  if (pipe_end != INVALID_HANDLE_VALUE) {
    char buffer[4096];
    for (DWORD count = 0; ::ReadFile(pipe_end, buffer, sizeof buffer, &count, nullptr) && count;) {
      run.out.append(buffer, count);
    }
    ::CloseHandle(pipe_end);
  }
  if (started) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(err);
  if (output == Output::kFile) run.out = ReadFile(dir / "stdout");
  run.err = ReadFile(dir / "stderr");
  return run;
}

constexpr const char* kHeadAfterCharset =
    "<title>TEXT File index</title>\r\n<style type=\"text/css\">\r\n"
    "<!--\r\nh1 {\r\n  background-color: #80b0ff;\r\n  text-align: left;\r\n"
    "  font-weight: bold;\r\n  border-bottom: 3px dotted #404080;\r\n"
    "  padding: 4px 4px 1px 4px;\r\n}\r\n.prev {\r\n  background-color: #E5EBFF;\r\n"
    "  padding: 4px 4px 4px 4px;\r\n}\r\n-->\r\n</style>\r\n</head>\r\n<body>\r\n"
    "<h1>TEXT File Index.</h1>\r\n<ul type=\"square\">\r\n";
constexpr const char* kTail = "</ul>\r\n</body>\r\n</html>\r\n";

// The head declares the ANSI code page.
std::string Head() {
  return std::string(
             "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
             "content=\"text/html; charset=") +
         (Is932() ? "Shift_JIS" : "windows-1252") + "\">\r\n" + kHeadAfterCharset;
}

class BrenfoldCliExe : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    MakeFolderWide(dir / "t");
    MakeFolderWide(dir / "t\\sub");
    MakeFolderWide(dir / "out");
    WriteWide(dir / "t\\b.txt", "bee\r\nL2\r\n\r\nL4\r\n");
    WriteWide(dir / "t\\A.TXT", "");
    WriteWide(dir / "t\\c.doc", "");
    WriteWide(dir / "t\\MSTEXT.HTM", "");
    WriteWide(dir / "t\\sub\\x.htm", "12345");
    WriteWide(dir / "t\\sub\\表.txt", "hyo\r\n");
    WriteWide(dir / "t\\한.htm", "12");
  }
};

// The entry blocks of the page, as in the page, which is written beside the text folder.
std::string Block(const std::string& address, const std::string& name, int size,
                  const char* preview = nullptr) {
  std::string block = "<li>\r\n<a href=\"..\\t" + address + "\"> " + name +
                      " </a> -- size = " + std::to_string(size) + "Byte\r\n";
  if (preview != nullptr) block += std::string("<p class=\"prev\">\r\n") + preview + "\r\n</p>\r\n";
  return block + "</li>\r\n";
}

// The found lines go to a file or pipe in UTF-8, which holds every name.
TEST_F(BrenfoldCliExe, WritesTheGoldenPageWithBackslashes) {
  const CliRun run = RunCli(dir, L"t out");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.err, "");
  const std::string hyo = Is932() ? "\x95\x5C.txt" : "&#34920;.txt";
  EXPECT_EQ(run.out, "\\sub\\x.htm\r\n\\sub\\\u8868.txt\r\n\\A.TXT\r\n\\b.txt\r\n\\\ud55c.htm\r\n");
  EXPECT_EQ(ReadFile(dir / "out\\mstext.htm"),
            Head() + Block("\\sub\\x.htm", "x.htm", 5) +
                Block("\\sub\\%E8%A1%A8.txt", hyo, 5, "hyo<br>") +
                Block("\\A.TXT", "A.TXT", 0, "") + Block("\\b.txt", "b.txt", 15, "bee<br>L2<br>") +
                Block("\\%ED%95%9C.htm", "&#54620;.htm", 2) + kTail);
}

// brenfold-legacy's names the code page cannot spell show as '?' and are linked by their
// short names; its found lines are its names decoded from the code page, in UTF-8.
TEST_F(BrenfoldCliExe, LegacyWritesTheSameBlocksInListingOrder) {
  const std::string hyo_short = ShortNameOf(dir / "t\\sub\\\u8868.txt");
  const std::string hangul_short = ShortNameOf(dir / "t\\\ud55c.htm");
  if (hangul_short.empty()) GTEST_SKIP() << "no short names here; see the test of legacy names";
  const CliRun run = RunCli(dir, L"--legacy t out\\");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.err, "");
  std::multiset<std::string> lines;
  for (std::size_t start = 0, end; (end = run.out.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.insert(run.out.substr(start, end - start));
  }
  EXPECT_EQ(lines, (std::multiset<std::string>{"\\sub\\x.htm",
                                               Is932() ? "\\sub\\\u8868.txt" : "\\sub\\?.txt",
                                               "\\A.TXT", "\\b.txt", "\\?.htm"}));
  const std::string page = ReadFile(dir / "out\\mstext.htm");
  ASSERT_TRUE(page.starts_with(Head()) && page.ends_with(kTail)) << page;
  std::multiset<std::string> blocks;
  const std::string body =
      page.substr(Head().size(), page.size() - Head().size() - std::string(kTail).size());
  for (std::size_t start = 0; start < body.size();) {
    const std::size_t end = body.find("</li>\r\n", start) + 7;
    blocks.insert(body.substr(start, end - start));
    start = end;
  }
  const std::string hyo = Is932() ? Block("\\sub\\%E8%A1%A8.txt", "\x95\x5C.txt", 5, "hyo<br>")
                                  : Block("\\sub\\" + hyo_short, "?.txt", 5, "hyo<br>");
  EXPECT_EQ(blocks, (std::multiset<std::string>{Block("\\sub\\x.htm", "x.htm", 5), hyo,
                                                Block("\\A.TXT", "A.TXT", 0, ""),
                                                Block("\\b.txt", "b.txt", 15, "bee<br>L2<br>"),
                                                Block("\\" + hangul_short, "?.htm", 2)}));
}

// -0 promises names as they are: UTF-8 on Windows, to a pipe as to a file; so are the
// names of the files that cannot be read on standard error, brenfold-legacy's decoded from
// its code page.
TEST_F(BrenfoldCliExe, NamesGoToFilesAndPipesInUtf8) {
  const CliRun null_ended = RunCli(dir, L"-0 t out", Output::kPipe);
  EXPECT_EQ(null_ended.status, 0u);
  using namespace std::string_literals;
  EXPECT_EQ(null_ended.out, "\\sub\\x.htm\0\\sub\\\u8868.txt\0\\A.TXT\0\\b.txt\0\\\ud55c.htm\0"s);
  // Held open by another program, 表.txt can be looked up but not read.
  const std::string hyo = dir / "t\\sub\\\u8868.txt";
  const HANDLE held = ::CreateFileW(Utf8ToWide(hyo).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string hyo_short = ShortNameOf(hyo);
  const struct {
    const wchar_t* arguments;
    std::string path;  // as named: the text folder as given, then the entry
  } cases[] = {
      {L"t out", "t\\sub\\\u8868.txt"},
      // brenfold-legacy reads what its code page cannot spell by its short name.
      {L"--legacy t out",
       Is932() || hyo_short.empty() ? "t\\sub\\\u8868.txt" : "t\\sub\\" + hyo_short},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, c.arguments, Output::kFile);
    EXPECT_EQ(run.status, 0u);
    EXPECT_TRUE(run.err.starts_with("brenfold-cli: cannot read " + c.path + ": ")) << run.err;
  }
  ::CloseHandle(held);
}

// Exclude patterns set letter case aside as Windows compares names, beyond ASCII too.
TEST_F(BrenfoldCliExe, ExcludePatternsSetLetterCaseAside) {
  MakeFolderWide(dir / "t\\\u00C9t\u00E9");
  WriteWide(dir / "t\\\u00C9t\u00E9\\z.txt", "");
  WriteWide(dir / "t\\\u00E9cole.txt", "");
  using namespace std::string_literals;
  const CliRun run = RunCli(dir,
                            L"-0 --exclude SUB/ --exclude \"\u00E9T\u00C9/\" --exclude B.TXT "
                            L"--exclude \"\u00C9*.TXT\" t out",
                            Output::kPipe);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, "\\A.TXT\0\\\ud55c.htm\0"s);
  // brenfold-legacy's names, in its code page, the same way.
  const CliRun legacy = RunCli(dir, L"--legacy --exclude SUB --exclude b.TXT t out");
  EXPECT_EQ(legacy.status, 0u) << legacy.err;
  EXPECT_NE(legacy.out.find("\\A.TXT"), std::string::npos) << legacy.out;
  EXPECT_EQ(legacy.out.find("sub"), std::string::npos) << legacy.out;
  EXPECT_EQ(legacy.out.find("b.txt"), std::string::npos) << legacy.out;
}

// The list's paths are UTF-8 with '/' between names, whatever the code page; its bytes go
// out as they are, to a pipe as to a file; the numbered files of a longer run go.
TEST_F(BrenfoldCliExe, TheListTakesUtf8PathsWithSlashesAndItsOwnLineEnds) {
  const CliRun ndjson = RunCli(dir, L"--list ndjson - t out", Output::kPipe);
  EXPECT_EQ(ndjson.status, 0u) << ndjson.err;
  EXPECT_EQ(ndjson.out.find("\r"), std::string::npos);
  for (const std::string field :
       {"{\"path\":\"sub/x.htm\",\"raw\":null,\"name\":\"x.htm\",\"folder\":\"sub\",\"size\":5,",
        "{\"path\":\"sub/\u8868.txt\",\"raw\":null,\"name\":\"\u8868.txt\",",
        "\"preview\":[\"hyo\"],\"truncated\":false,\"encoding\":\"UTF-8\"}\n",
        "{\"path\":\"\ud55c.htm\","}) {
    EXPECT_NE(ndjson.out.find(field), std::string::npos) << field << "\n" << ndjson.out;
  }
  const CliRun csv = RunCli(dir, L"--list csv - t out", Output::kFile);
  EXPECT_EQ(csv.status, 0u) << csv.err;
  EXPECT_TRUE(
      csv.out.starts_with("path,raw,name,folder,size,modified,preview,truncated,"
                          "encoding\r\nsub/x.htm,,x.htm,sub,5,"))
      << csv.out;
  EXPECT_EQ(csv.out.find("\r\r"), std::string::npos);
  WriteWide(dir / "list.0002", "old");
  const CliRun bulk = RunCli(dir, L"--list bulk list t out");
  EXPECT_EQ(bulk.status, 0u) << bulk.err;
  EXPECT_TRUE(ReadFile(dir / "list.0001").starts_with("{\"index\":{\"_id\":\""));
  EXPECT_EQ(::GetFileAttributesW(Utf8ToWide(dir / "list.0002").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The help spells the links as Windows pages write them.
TEST_F(BrenfoldCliExe, TheHelpShowsTheLinksWithBackslashes) {
  const CliRun help = RunCli(dir, L"--help");
  EXPECT_EQ(help.status, 0u);
  for (const char* link :
       {" .\\sub\\a.txt ", "(..\\docs\\sub\\a.txt)", "https://example.org/docs/sub/a.txt"}) {
    EXPECT_NE(help.out.find(link), std::string::npos) << link << "\n" << help.out;
  }
}

// The found lines are written by the program itself, a block at a time: the same lines in
// the same order to a file and to a pipe, and to the null device, which the C library would
// take for a console, all of them without a failure.
TEST_F(BrenfoldCliExe, TheSameFoundLinesToAFileAPipeAndTheNullDevice) {
  MakeFolderWide(dir / "t\\many");
  for (int i = 0; i < 2000; ++i) {
    WriteWide(dir / ("t\\many\\a name long enough to fill blocks " + std::to_string(i) + ".htm"),
              "");
  }
  const CliRun file = RunCli(dir, L"t out");
  EXPECT_EQ(file.status, 0u);
  EXPECT_EQ(std::count(file.out.begin(), file.out.end(), '\n'), 2005);
  EXPECT_TRUE(file.out.ends_with("\\b.txt\r\n\\\ud55c.htm\r\n"))
      << file.out.substr(file.out.size() - 40);
  const std::string page = ReadFile(dir / "out\\mstext.htm");
  for (const Output output : {Output::kPipe, Output::kNul}) {
    SCOPED_TRACE(output == Output::kPipe ? "pipe" : "NUL");
    const CliRun run = RunCli(dir, L"t out", output);
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.err, "");
    if (output == Output::kPipe) {
      EXPECT_EQ(run.out, file.out);
    }
    EXPECT_EQ(ReadFile(dir / "out\\mstext.htm"), page);
  }
  // With -0 the names end with NUL, and no line end is made of one.
  const CliRun null_ended = RunCli(dir, L"-0 t out", Output::kPipe);
  std::string lines = null_ended.out;
  std::replace(lines.begin(), lines.end(), '\0', '\n');
  std::string file_lines = file.out;
  std::erase(file_lines, '\r');
  EXPECT_EQ(lines, file_lines);
}

TEST_F(BrenfoldCliExe, ExitStatusAndTheSystemsWordingOfAnOutputError) {
  const CliRun missing = RunCli(dir, L"t missing");
  EXPECT_EQ(missing.status, 2u);
  // The page's path and the system's reason on the line after the message.
  const std::string said =
      "brenfold-cli: File output error.\r\nbrenfold-cli: cannot write missing\\mstext.htm: ";
  EXPECT_TRUE(missing.err.starts_with(said)) << missing.err;
  EXPECT_GT(missing.err.size(), said.size() + 2) << missing.err;  // a reason and the line end
  EXPECT_EQ(RunCli(dir, L"out out").status, 1u);
  EXPECT_EQ(RunCli(dir, L"t").status, 64u);
  const CliRun version = RunCli(dir, L"--version");
  EXPECT_EQ(version.out, "brenfold-cli 1.3.0.0\r\n");
}

// brenfold-cli.exe on the same tree: brenfold's core finds the file and writes the page,
// the legacy core finds nothing.
TEST_F(Win32LongPaths, TheCliReachesThemAndItsLegacyCoreDoesNot) {
  const std::wstring folders =
      L"\"" + Utf8ToWide(text_folder) + L"\" \"" + Utf8ToWide(out_folder) + L"\"";
  const CliRun run = RunCli(dir, folders);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, entry + "\r\n");
  EXPECT_NE(ReadFile("\\\\?\\" + out_folder + "\\mstext.htm").find("<a href=\"." + entry + "\">"),
            std::string::npos);
  EXPECT_EQ(RunCli(dir, L"--legacy " + folders).status, 1u);  // TEXT File not Found.
}

}  // namespace
}  // namespace brenfold
