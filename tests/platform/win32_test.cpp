// The Windows platform layer on a real (Wine) file system: code pages and the system locale,
// the Win32 file system's failures, sizes past 2 GiB, double-byte names and names the code
// page cannot spell in brenfold-legacy, and brenfold-cli.exe end to end. Run under code
// page 1252 and 932.
// windows.h comes first: winioctl.h builds on it.
// clang-format off
#include <windows.h>
#include <winioctl.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

#include "indexing/entry_size.h"
#include "indexing/find_text_files.h"
#include "indexing/make_index.h"
#include "indexing/make_index_file.h"
#include "indexing/preview.h"
#include "platform/chooser_roots.h"
#include "platform/system_locale.h"
#include "platform/system_path_win32.h"
#include "platform/win32_text.h"
#include "support/core.h"
#include "support/found_list_of.h"
#include "support/recording_window.h"
#include "support/scan.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using platform::NameEncoding;
using platform::Utf8ToWide;
using testing::Core;
using testing::FindTextFiles;
using testing::FoundListOf;
using testing::NamesIn;
using testing::ReadFile;
using testing::RecordingWindow;
using testing::TempDir;

bool Is932() {
  return ::GetACP() == 932;
}

// Writes a file whose name is UTF-8, through the wide API.
void WriteWide(const std::string& path, std::string_view content) {
  const HANDLE file = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  ::CloseHandle(file);
}

void MakeFolderWide(const std::string& path) {
  ASSERT_TRUE(::CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr)) << path;
}

// A file whose path is UTF-8 (".." and all), through the wide API; "(none)" when there is
// none.
std::string ReadWide(const std::string& path) {
  const HANDLE file = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  std::string content;
  char buffer[4096];
  for (DWORD count = 0; ::ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count;) {
    content.append(buffer, count);
  }
  ::CloseHandle(file);
  return content;
}

// The entry's 8.3 short name, as the system lists it; empty where the drive keeps none for
// it (its name is a short name itself, or the volume makes none).
std::string ShortNameOf(const std::string& path) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(Utf8ToWide(path).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return "(none)";
  ::FindClose(find);
  return platform::WideToUtf8(data.cAlternateFileName);
}

// What the ANSI functions list in a folder, in their order: the names in the ANSI code page
// and whether each is a folder.
std::vector<std::pair<std::string, bool>> AnsiListing(const std::string& folder) {
  std::vector<std::pair<std::string, bool>> entries;
  WIN32_FIND_DATAA data;
  const HANDLE find = ::FindFirstFileA((folder + "\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") {
      entries.emplace_back(name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    }
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return entries;
}

// A link's address as a browser takes it: percent escapes are the bytes of UTF-8.
std::string Unescaped(std::string_view address) {
  std::string bytes;
  for (std::size_t pos = 0; pos < address.size(); ++pos) {
    if (address[pos] == '%' && pos + 2 < address.size()) {
      bytes += static_cast<char>(std::stoi(std::string(address.substr(pos + 1, 2)), nullptr, 16));
      pos += 2;
    } else {
      bytes += address[pos];
    }
  }
  return bytes;
}

// One entry of a classic page: its link, shown name, printed size and preview.
struct PageBlock {
  std::string link;
  std::string name;
  std::string size;
  std::string preview;
};

std::vector<PageBlock> BlocksOf(const std::string& page) {
  std::vector<PageBlock> blocks;
  const auto between = [&page](std::size_t& pos, std::string_view before, std::string_view after) {
    const std::size_t start = page.find(before, pos);
    if (start == std::string::npos) return std::string();
    const std::size_t end = page.find(after, start + before.size());
    pos = end + after.size();
    return page.substr(start + before.size(), end - start - before.size());
  };
  for (std::size_t pos = page.find("<li>"); pos != std::string::npos;
       pos = page.find("<li>", pos)) {
    PageBlock block;
    block.link = between(pos, "<a href=\"", "\"> ");
    block.name = between(pos, "", " </a> -- size = ");
    block.size = between(pos, "", "Byte\r\n");
    if (page.compare(pos, 18, "<p class=\"prev\">\r\n") == 0) {
      pos += 18;
      block.preview = between(pos, "", "\r\n</p>");
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// What a run could not take into the page, as brenfold-cli names it.
class RecordingGaps final : public RunObserver {
 public:
  void FolderNotListed(std::string_view path, std::string_view) override {
    lines.push_back("list " + std::string(path));
  }
  void FileNotRead(std::string_view path, std::string_view) override {
    lines.push_back("read " + std::string(path));
  }
  void EntryUnreachable(std::string_view path) override {
    lines.push_back("unreachable " + std::string(path));
  }
  std::vector<std::string> lines;
};

TEST(Win32Locale, TheAnsiCodePageIsThePagesCodePage) {
  const platform::SystemLocale locale = platform::ReadSystemLocale();
  const CodePage code_page = CodePage::FromLocale();
  std::string out;
  if (Is932()) {
    EXPECT_EQ(locale.code_page, "Shift_JIS");
    EXPECT_EQ(code_page.iana_name(), "Shift_JIS");
    EXPECT_EQ(locale.collation_locale, "ja-JP");
    ASSERT_TRUE(code_page.Append(out, U'表'));
    EXPECT_EQ(out, "\x95\x5C");
    EXPECT_TRUE(code_page.IsLeadByte(0x95));
    EXPECT_FALSE(code_page.IsLeadByte(0xA1));  // half-width katakana: one byte
    EXPECT_EQ(code_page.Next("\x95\x5C", 0).code_point, 0x8868);
    EXPECT_EQ(code_page.Next("\x95\x5C", 0).length, 2u);
  } else {
    EXPECT_EQ(locale.code_page, "windows-1252");
    EXPECT_EQ(code_page.iana_name(), "windows-1252");
    ASSERT_TRUE(code_page.Append(out, U'é'));
    EXPECT_EQ(out, "\xE9");
    EXPECT_FALSE(code_page.IsLeadByte(0x95));
  }
  // No best fit: Ā would become A, 한 nothing; both are reported instead.
  out.clear();
  EXPECT_FALSE(code_page.Append(out, U'Ā'));
  EXPECT_FALSE(code_page.Append(out, U'한'));
  EXPECT_EQ(out, "");
}

// Text of the ANSI code page that is neither marked nor UTF-8 is read in it, whatever the
// page's code page, and marked and UTF-8 text as such.
TEST(Win32Previews, MarkedAndUtf8TextAsSuchOtherTextInTheAnsiCodePage) {
  TempDir dir;
  auto file_system = platform::MakeNativeFileSystem();
  const std::string ansi = Is932() ? "\x93\xFA\x96\x7B\x83\x5C\r\n"  // 日本ソ
                                   : "Gr\xFC\xDF"
                                     "e\r\n";  // Grüße
  const std::string shown = Is932() ? "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x82\xBD<br>"
                                    : "Gr\xC3\xBC\xC3\x9F"
                                      "e<br>";
  const std::string utf16 = std::string(
      "\xFF\xFE"
      "a\0\xE9\0\r\0\n\0b\0",
      12);
  const Core utf8(kBrenfold, *file_system, "UTF-8");
  EXPECT_EQ(GetPreviewText(utf8, dir.Write("ansi.txt", ansi)), shown);
  EXPECT_EQ(GetPreviewText(utf8, dir.Write("utf16.txt", utf16)), "a\xC3\xA9<br>b<br>");
  EXPECT_EQ(GetPreviewText(utf8, dir.Write("bom.txt", "\xEF\xBB\xBF\xC3\xA9\r\n")), "\xC3\xA9<br>");
  // In the ANSI code page's own page, its text goes in as it is.
  const CoreSetUp own(kBrenfold, *file_system);
  EXPECT_EQ(GetPreviewText(own, dir / "ansi.txt"), ansi.substr(0, ansi.size() - 2) + "<br>");
  EXPECT_EQ(GetPreviewText(own, dir / "utf16.txt"),
            Is932() ? "a&#233;<br>b<br>" : "a\xE9<br>b<br>");
  // brenfold-legacy keeps the bytes.
  const CoreSetUp legacy(kBrenfoldLegacy, *file_system);
  EXPECT_EQ(GetPreviewText(legacy, dir / "bom.txt"), "\xEF\xBB\xBF\xC3\xA9<br>");
}

TEST(Win32ChooserRoots, DriveLettersWithTheirBackslash) {
  const std::vector<std::string> roots = platform::ChooserRoots();
  ASSERT_FALSE(roots.empty());
  for (const std::string& root : roots) {
    EXPECT_EQ(root.size(), 3u) << root;
    EXPECT_EQ(root.substr(1), ":\\") << root;
  }
  EXPECT_NE(std::find(roots.begin(), roots.end(), "C:\\"), roots.end());
}

class Win32FileSystem : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<platform::FileSystem> wide = platform::MakeNativeFileSystem(NameEncoding::kUtf8);
  std::unique_ptr<platform::FileSystem> narrow =
      platform::MakeNativeFileSystem(NameEncoding::kCodePage);

  // Scans the text folder t with `core`, which finds `found`, and writes its page into out,
  // which holds `entry`.
  void ExpectIndexed(const Core& core, const std::vector<std::string>& found,
                     const std::string& entry) {
    FoundList scanned;
    FindTextFiles(core, dir / "t", "", scanned);
    ASSERT_EQ(std::vector<std::string>(scanned.begin(), scanned.end()), found);
    ASSERT_TRUE(MakeIndexFile(core, scanned, dir / "t", dir / "out", PageForm::kClassic));
    const std::string page = ReadFile(dir / "out\\mstext.htm");
    EXPECT_NE(page.find(entry), std::string::npos) << page;
  }
};

TEST_F(Win32FileSystem, EveryFailureLeavesTheOldPageAsItWas) {
  dir.Write("t\\a.txt", "a\r\n");
  // An output folder path that makes the page's path 260 characters long: one too many.
  const std::string base = dir / "";
  const std::string long_folder = base + std::string(260 - 11 - base.size(), 'x');
  const struct {
    const char* name;
    DWORD attributes;  // given to an existing page
    bool folder_named_page;
  } cases[] = {
      {"read-only", FILE_ATTRIBUTE_READONLY, false},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
      {"system", FILE_ATTRIBUTE_SYSTEM, false},
      {"folder named mstext.htm", 0, true},
  };
  for (platform::FileSystem* file_system : {wide.get(), narrow.get()}) {
    const Core core(kBrenfold, *file_system, "windows-1252", "en_US.UTF-8",
                    platform::kWindowsPathRules);
    for (const auto& c : cases) {
      const std::string out = dir.MakeFolder(std::string("out ") + c.name);
      const std::string page = out + "\\mstext.htm";
      if (c.folder_named_page) {
        dir.MakeFolder(std::string("out ") + c.name + "\\mstext.htm");
      } else {
        dir.Write(std::string("out ") + c.name + "\\mstext.htm", "old page");
        ASSERT_TRUE(::SetFileAttributesA(page.c_str(), c.attributes));
      }
      platform::IoError error;
      EXPECT_FALSE(
          MakeIndexFile(core, FoundListOf({"\\a.txt"}), dir / "t", out, PageForm::kClassic, &error))
          << c.name;
      EXPECT_FALSE(error.reason.empty()) << c.name;
      if (!c.folder_named_page) {
        ::SetFileAttributesA(page.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ReadFile(page), "old page") << c.name;
      }
      EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"}) << c.name;
      std::filesystem::remove_all(out);
    }
    EXPECT_FALSE(MakeIndexFile(core, FoundListOf({"\\a.txt"}), dir / "t", dir / "missing",
                               PageForm::kClassic));
    // In brenfold-legacy 260 characters fail, 259 do; brenfold reaches longer paths.
    const bool reaches_long_paths = file_system == wide.get();
    ASSERT_TRUE(std::filesystem::create_directory(long_folder));
    EXPECT_EQ(
        MakeIndexFile(core, FoundListOf({"\\a.txt"}), dir / "t", long_folder, PageForm::kClassic),
        reaches_long_paths);
    EXPECT_EQ(NamesIn(long_folder).empty(), !reaches_long_paths);
    const std::string shorter = long_folder.substr(0, long_folder.size() - 1);
    std::filesystem::rename(long_folder, shorter);
    EXPECT_TRUE(
        MakeIndexFile(core, FoundListOf({"\\a.txt"}), dir / "t", shorter, PageForm::kClassic));
    EXPECT_EQ(NamesIn(shorter), std::vector<std::string>{"mstext.htm"});
    std::filesystem::remove_all(shorter);
  }
}

// Sets the current directory for one test.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::wstring& folder) {
    wchar_t saved[MAX_PATH];
    saved_.assign(saved, ::GetCurrentDirectoryW(MAX_PATH, saved));
    EXPECT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  }
  ~CurrentDirectory() { ::SetCurrentDirectoryW(saved_.c_str()); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::wstring saved_;
};

TEST(Win32Paths, PathsPastMaxPathTakeTheExtendedLengthFormOfTheirFullPath) {
  TempDir dir;
  const std::wstring here = Utf8ToWide(dir.path());  // C:\..., on drive C:
  ASSERT_EQ(here.substr(0, 3), L"C:\\");
  const CurrentDirectory current(here);
  const std::wstring name(300, L'n');
  const struct {
    std::wstring path;
    std::wstring system_path;
  } rows[] = {
      {L"C:\\short\\a.txt", L"C:\\short\\a.txt"},
      {L"a.txt", L"a.txt"},
      {L"sub/../a.txt", L"sub/../a.txt"},  // short: the system resolves it as ever
      {L"CON", L"CON"},                    // a device
      {L"C:\\" + name, L"\\\\?\\C:\\" + name},
      {L"C:/x/./y/../" + name + L"/a.txt", L"\\\\?\\C:\\x\\" + name + L"\\a.txt"},
      {L"\\\\server\\share\\" + name, L"\\\\?\\UNC\\server\\share\\" + name},
      {L"//server/share/" + name, L"\\\\?\\UNC\\server\\share\\" + name},
      {L"rel\\" + name, L"\\\\?\\" + here + L"\\rel\\" + name},
      {L"C:" + name, L"\\\\?\\" + here + L"\\" + name},  // the current directory of C:
      {L"\\" + name, L"\\\\?\\C:\\" + name},             // the root of the current drive
      {L"\\\\?\\C:\\" + name, L"\\\\?\\C:\\" + name},
      {L"\\\\?\\C:\\x/../y", L"\\\\?\\C:\\x/../y"},  // already extended: taken literally
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::ExtendedLengthPath(row.path), row.system_path)
        << platform::WideToUtf8(row.path.substr(0, 40));
  }
}

// A file 300 characters from the drive's root, made through the extended-length form.
class Win32LongPaths : public Win32FileSystem {
 protected:
  void SetUp() override {
    text_folder = dir / "t";
    const std::string base = text_folder + "\\";
    // Names of up to 100 characters, for the path of a.txt to have 300.
    std::string relative;
    while (base.size() + relative.size() + 5 < 300) {
      // Room for the names to come, each with its backslash; none is left with one.
      const std::size_t room = 300 - 5 - base.size() - relative.size();
      const std::size_t length = room <= 101 ? room - 1 : std::min<std::size_t>(100, room - 3);
      relative += std::string(length, static_cast<char>('d' + relative.size() % 7)) + "\\";
    }
    entry = "\\" + relative + "a.txt";
    file = text_folder + entry;
    ASSERT_EQ(file.size(), 300u);
    std::string folder = text_folder;
    MakeLong(folder);
    for (std::size_t start = 0, end; (end = relative.find('\\', start)) != std::string::npos;
         start = end + 1) {
      folder += "\\" + relative.substr(start, end - start);
      MakeLong(folder);
    }
    const HANDLE handle = ::CreateFileW(Extended(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(handle, "first line\r\nsecond\r\n", 20, &written, nullptr);
    ::CloseHandle(handle);
    // An output folder whose page has a path of 300 characters too.
    out_folder = dir / std::string(300 - 11 - dir.path().size() - 1, 'o');
    MakeLong(out_folder);
  }
  static std::wstring Extended(const std::string& path) { return L"\\\\?\\" + Utf8ToWide(path); }
  static void MakeLong(const std::string& folder) {
    ASSERT_TRUE(::CreateDirectoryW(Extended(folder).c_str(), nullptr)) << folder.size();
  }

  std::string text_folder;
  std::string entry;  // \ddd...\a.txt
  std::string file;   // its 300-character path
  std::string out_folder;
};

TEST_F(Win32LongPaths, BrenfoldListsSizesPreviewsAndLinksThemAndLegacyKeepsTheAnsiLimit) {
  const CodePage code_page = CodePage::FromLocale();
  const Core brenfold(kBrenfold, *wide, code_page.charset(), "en_US.UTF-8",
                      platform::kWindowsPathRules);
  std::vector<std::string> found;
  FindTextFiles(brenfold, text_folder, "", found);
  EXPECT_EQ(found, std::vector<std::string>{entry});
  EXPECT_EQ(GetFileSizeOf(*wide, file), 20);
  EXPECT_EQ(GetPreviewText(brenfold, file), "first line<br>second<br>");
  ASSERT_TRUE(
      MakeIndexFile(brenfold, FoundListOf(found), text_folder, out_folder, PageForm::kClassic));
  const std::string page = ReadFile("\\\\?\\" + out_folder + "\\mstext.htm");
  EXPECT_NE(page.find("<a href=\"." + entry + "\">"), std::string::npos);  // relative
  EXPECT_NE(page.find("-- size = 20Byte\r\n<p class=\"prev\">\r\nfirst line<br>second<br>\r\n"),
            std::string::npos);
  {
    // A relative text folder, and one spelt with "/" and "..", are made whole first.
    const CurrentDirectory current(Utf8ToWide(dir.path()));
    for (const std::string& text : {std::string("t"), dir.path() + "/t/x/.."}) {
      found.clear();
      FindTextFiles(brenfold, text, "", found);
      EXPECT_EQ(found, std::vector<std::string>{entry}) << text;
    }
  }

  // brenfold-legacy: the folder whose path passes 259 characters contributes nothing, and
  // the page cannot be written where its path would.
  const Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "en_US.UTF-8",
                    platform::kWindowsPathRules);
  found.clear();
  FindTextFiles(legacy, text_folder, "", found);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(GetFileSizeOf(*narrow, file), 0);
  EXPECT_EQ(GetPreviewText(legacy, file), "");
  EXPECT_FALSE(MakeIndexFile(legacy, FoundListOf({entry}), text_folder, out_folder + "\\",
                             PageForm::kClassic));
}

TEST_F(Win32FileSystem, SizesPastTwoGibibytesWrapAsSignedThirtyTwoBits) {
  const struct {
    const char* name;
    LONGLONG size;
    std::int32_t printed;
  } cases[] = {
      {"3gib.txt", 3LL << 30, -1073741824},
      {"5gib.txt", 5LL << 30, 1073741824},
  };
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = c.size;
    ASSERT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file));
    ::CloseHandle(file);
    EXPECT_EQ(GetFileSizeOf(*wide, path), c.printed) << c.name;
    EXPECT_EQ(GetFileSizeOf(*narrow, path), c.printed) << c.name;
    ::DeleteFileA(path.c_str());
  }
  EXPECT_EQ(GetFileSizeOf(*wide, dir.path()), 0);
  EXPECT_EQ(GetFileSizeOf(*wide, dir / "none.txt"), 0);
}

TEST_F(Win32FileSystem, HiddenAndSystemEntriesAreListedAndEntriesKeepBackslashes) {
  dir.Write("t\\sub\\h.txt", "");
  dir.Write("t\\s.htm", "");
  dir.Write("t\\MsText.Htm", "");
  ASSERT_TRUE(::SetFileAttributesA((dir / "t\\sub\\h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesA((dir / "t\\s.htm").c_str(), FILE_ATTRIBUTE_SYSTEM));
  for (platform::FileSystem* file_system : {wide.get(), narrow.get()}) {
    const Core core(kBrenfold, *file_system, "windows-1252", "en_US.UTF-8",
                    platform::kWindowsPathRules);
    std::vector<std::string> found;
    FindTextFiles(core, dir / "t", "", found);
    EXPECT_EQ(found, (std::vector<std::string>{"\\sub\\h.txt", "\\s.htm"}));
  }
}

TEST_F(Win32FileSystem, NamesTheCodePageCannotHold) {
  MakeFolderWide(dir / "t");
  WriteWide(dir / "t\\한.txt", "k\r\n");
  dir.MakeFolder("out");
  const CodePage code_page = CodePage::FromLocale();
  // brenfold: the name as a numeric reference, the link to the file's UTF-8 name.
  const Core brenfold(kBrenfold, *wide, code_page.charset(), "en_US.UTF-8",
                      platform::kWindowsPathRules);
  ASSERT_NO_FATAL_FAILURE(
      ExpectIndexed(brenfold, {"\\한.txt"},
                    "<a href=\"..\\t\\%ED%95%9C.txt\"> &#54620;.txt </a> -- size = 3Byte\r\n"
                    "<p class=\"prev\">\r\nk<br>\r\n"));
  // brenfold-legacy: the listing gives a question mark, and the entry is reached by its
  // short name.
  const std::string short_name = ShortNameOf(dir / "t\\한.txt");
  if (short_name.empty()) GTEST_SKIP() << "no short names here; see the test of legacy names";
  const Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "en_US.UTF-8",
                    platform::kWindowsPathRules);
  ExpectIndexed(legacy, {"\\?.txt"},
                "<a href=\"..\\t\\" + short_name +
                    "\"> ?.txt </a> -- size = 3Byte\r\n"
                    "<p class=\"prev\">\r\nk<br>\r\n</p>\r\n");
}

// The ANSI functions give '?' for a character the code page lacks (日本.txt is ??.txt
// under 1252) or a look-alike, which may name another file (café.txt is cafe.txt under 932,
// beside a cafe.txt of its own). brenfold-legacy shows such a name as they give it, but
// reaches the entry by its short name: every file is listed, sized, previewed and linked to
// itself. Wine's drives keep a short name for every long one; on a drive that keeps none,
// such entries are named as unreachable instead.
TEST_F(Win32FileSystem, LegacyReachesNamesItsCodePageCannotSpellByTheirShortNames) {
  const struct {
    std::string path;
    std::string line;
    bool spelt_in_1252;  // the code page spells its name and its folder's
    bool spelt_in_932;
  } files[] = {
      {"cafe.txt", "plain", true, true},          {"caf\u00e9.txt", "acute", true, false},
      {"\u65e5\u672c.txt", "nihon", false, true}, {"sub\u8868\u793a\\a.txt", "in sub", false, true},
      {"\ud55c.txt", "hangul", false, false},     {"Ab.txt", "a", true, true},
      {"\u0100b.txt", "a macron", false, false},
  };
  MakeFolderWide(dir / "t");
  MakeFolderWide(dir / "t\\sub\u8868\u793a");
  dir.MakeFolder("out");
  for (const auto& file : files) WriteWide(dir / ("t\\" + file.path), file.line + "\r\n");
  const bool short_names = !ShortNameOf(dir / "t\\\ud55c.txt").empty();
  if (!short_names) {
    std::cout << "This drive keeps no short names: the entries whose names the code page "
                 "cannot spell are named as unreachable instead.\n";
  }
  // The names shown are those of the ANSI functions, in their listing order.
  std::vector<std::string> shown;
  for (const auto& [name, is_folder] : AnsiListing(dir / "t")) {
    shown.push_back("\\" + name + (is_folder ? "\\a.txt" : ""));
  }
  std::multiset<std::string> previews_expected;
  std::size_t unreachable = 0;
  for (const auto& file : files) {
    if (short_names || (Is932() ? file.spelt_in_932 : file.spelt_in_1252)) {
      previews_expected.insert(file.line + "<br>");
    } else {
      ++unreachable;
    }
  }

  const CodePage code_page = CodePage::FromLocale();
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "en_US.UTF-8",
                platform::kWindowsPathRules);
    legacy.threads(threads);
    RecordingWindow window(dir / "t", dir / "out");
    RecordingGaps gaps;
    ASSERT_EQ(MakeIndex(legacy, window, gaps).result, MakeIndexOutcome::Result::kWritten);
    std::multiset<std::string> names_expected;
    if (short_names) {
      EXPECT_EQ(window.box, shown);
      EXPECT_EQ(gaps.lines, std::vector<std::string>());
    } else {
      EXPECT_EQ(gaps.lines.size(), unreachable);
      for (const std::string& line : gaps.lines) {
        EXPECT_TRUE(line.starts_with("unreachable ")) << line;
      }
    }
    for (const std::string& entry : window.box) {
      names_expected.insert(entry.substr(entry.find_last_of('\\') + 1));
    }
    // Each link leads from the page to its file, whose size and first line stand beside
    // it, and each file is linked once.
    std::multiset<std::string> names;
    std::multiset<std::string> previews;
    for (const PageBlock& block : BlocksOf(ReadFile(dir / "out\\mstext.htm"))) {
      const std::string content = ReadWide(dir / ("out\\" + Unescaped(block.link)));
      EXPECT_EQ(block.size, std::to_string(content.size())) << block.link;
      EXPECT_EQ(block.preview, content.substr(0, content.find("\r\n")) + "<br>") << block.link;
      names.insert(block.name);
      previews.insert(block.preview);
    }
    EXPECT_EQ(names, names_expected);
    EXPECT_EQ(previews, previews_expected);
  }
}

// ソ is 0x83 0x5C and 表 0x95 0x5C in code page 932.
TEST_F(Win32FileSystem, LegacyNamesWhoseSecondByteIsABackslash) {
  if (!Is932()) GTEST_SKIP() << "needs code page 932 (ja_JP.UTF-8)";
  MakeFolderWide(dir / "t");
  MakeFolderWide(dir / "t\\ソ");
  WriteWide(dir / "t\\ソ\\表.txt", "\x95\x5C\r\n");
  dir.MakeFolder("out");
  const CodePage code_page = CodePage::FromLocale();
  const Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "ja-JP",
                    platform::kWindowsPathRules);
  // Each character's UTF-8 is escaped, as a browser reads an escape.
  ExpectIndexed(legacy, {"\\\x83\x5C\\\x95\x5C.txt"},
                "<a href=\"..\\t\\%E3%82%BD\\%E8%A1%A8.txt\"> \x95\x5C.txt </a> -- size = 4Byte\r\n"
                "<p class=\"prev\">\r\n\x95\x5C<br>\r\n</p>\r\n");
}

// The page's link for an entry \a.txt of the text folder `text` written into `output`.
std::string LinkOfPage(const Core& core, const std::string& text, const std::string& output) {
  if (!MakeIndexFile(core, FoundListOf({"\\a.txt"}), text, output, PageForm::kClassic))
    return "(not written)";
  std::string page_path = output;
  if (!page_path.ends_with('\\')) page_path += '\\';
  const std::string page = ReadFile(page_path + "mstext.htm");
  const std::size_t start = page.find("<a href=\"");
  if (start == std::string::npos) return "(no link)";
  return page.substr(start + 9, page.find('"', start + 9) - start - 9);
}

TEST_F(Win32FileSystem, FoldersAreComparedAndLinkedAsTheSystemResolvesThem) {
  dir.Write("t\\a.txt", "x\r\n");
  dir.MakeFolder("t\\sub");
  dir.MakeFolder("out");
  for (platform::FileSystem* file_system : {wide.get(), narrow.get()}) {
    const std::optional<platform::ResolvedFolder> plain = file_system->ResolveFolder(dir / "t");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->path.ends_with('\\')) << plain->path;
    EXPECT_EQ(plain->path.substr(1, 2), ":\\") << plain->path;
    const std::optional<platform::ResolvedFolder> dotted =
        file_system->ResolveFolder(dir / "t\\sub\\..\\.\\");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->id, plain->id);
    EXPECT_EQ(dotted->path, plain->path);
    EXPECT_FALSE(file_system->ResolveFolder(dir / "t\\a.txt"));
    EXPECT_FALSE(file_system->ResolveFolder(dir / "none"));

    const Core core(kBrenfold, *file_system, "windows-1252", "en_US.UTF-8",
                    platform::kWindowsPathRules);
    const struct {
      std::string output;
      const char* link;
    } cases[] = {
        {dir / "t", ".\\a.txt"},       {dir / "t\\sub\\..\\", ".\\a.txt"},
        {dir / "t\\sub", "..\\a.txt"}, {dir / "out", "..\\t\\a.txt"},
        {dir.path(), ".\\t\\a.txt"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(LinkOfPage(core, dir / "t", c.output), c.link) << c.output;
  }
}

// Windows names files in Unicode and a browser takes an escape for UTF-8: brenfold-legacy's
// links escape the UTF-8 of each character of its code page names, as brenfold's do.
TEST_F(Win32FileSystem, LegacyLinksEscapeTheUtf8OfEachCharacter) {
  const std::string name = Is932() ? "\u8868" : "\u00e9";  // 表, é
  const std::string escaped = Is932() ? "%E8%A1%A8" : "%C3%A9";
  MakeFolderWide(dir / "t");
  MakeFolderWide(dir / ("t\\" + name));
  WriteWide(dir / ("t\\" + name + "\\a.txt"), "x\r\n");
  dir.MakeFolder("out");
  const CodePage code_page = CodePage::FromLocale();
  const Core legacy(kBrenfoldLegacy, *narrow, code_page.charset(), "en_US.UTF-8",
                    platform::kWindowsPathRules);
  const std::string folder = dir / ("t\\" + Utf8ToCodePage(code_page, name));
  // In the way to the text folder and in the entry path alike.
  EXPECT_EQ(LinkOfPage(legacy, folder, dir / "out"), "..\\t\\" + escaped + "\\a.txt");
  std::vector<std::string> found;
  FindTextFiles(legacy, dir / "t", "", found);
  ASSERT_TRUE(MakeIndexFile(legacy, FoundListOf(found), dir / "t", dir / "t", PageForm::kClassic));
  EXPECT_NE(ReadFile(dir / "t\\mstext.htm").find("<a href=\".\\" + escaped + "\\a.txt\">"),
            std::string::npos);
}

// Another drive has no relative way from the page: the link is an absolute file: address.
// Wine's Z: is the Linux root, beside the C: of the temporary folders.
TEST_F(Win32FileSystem, ATextFolderOnAnotherDriveIsLinkedByAFileAddress) {
  const std::optional<platform::ResolvedFolder> text = wide->ResolveFolder(dir.path());
  ASSERT_TRUE(text);
  const std::string other_root = text->path.starts_with("Z:") ? "C:\\" : "Z:\\tmp";
  const std::optional<platform::ResolvedFolder> other = wide->ResolveFolder(other_root);
  if (!other || other->path.substr(0, 2) == text->path.substr(0, 2)) {
    GTEST_SKIP() << "no second drive to write into beside " << text->path;
  }
  TempDir elsewhere;  // a name of its own
  const std::string output =
      other->path + "\\" + std::filesystem::path(elsewhere.path()).filename().string();
  ASSERT_TRUE(::CreateDirectoryW(Utf8ToWide(output).c_str(), nullptr)) << output;
  dir.Write("t\\a.txt", "x\r\n");
  const Core core(kBrenfold, *wide, "windows-1252", "en_US.UTF-8", platform::kWindowsPathRules);
  std::string address = "file:///" + text->path + "\\t\\a.txt";
  std::replace(address.begin(), address.end(), '\\', '/');
  EXPECT_EQ(LinkOfPage(core, dir / "t", output), address);
  std::filesystem::remove_all(output);
}

// ---------------------------------------------------------------------------------------
// brenfold-cli.exe

struct CliRun {
  DWORD status;
  std::string out;
  std::string err;
};

std::wstring CliPath() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"brenfold-cli.exe";
}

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
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring command = L"\"" + CliPath() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  CliRun run{~0u, {}, {}};
  const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        Utf8ToWide(dir.path()).c_str(), &startup, &process);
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
