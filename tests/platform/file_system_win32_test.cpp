// The Win32 file system on a real (Wine) file system, through the core: its failures, sizes
// past 2 GiB, paths past MAX_PATH and folders as the system resolves them. Run under code
// page 1252 and 932.
// windows.h comes first: winioctl.h builds on it.
// clang-format off
#include <windows.h>
#include <winioctl.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "indexing/entry_size.h"
#include "indexing/preview.h"
#include "platform/system_path_win32.h"
#include "support/win32_files.h"

namespace brenfold {
namespace {

using platform::Utf8ToWide;
using testing::Core;
using testing::CurrentDirectory;
using testing::FindTextFiles;
using testing::FoundListOf;
using testing::LinkOfPage;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempDir;
using testing::Win32FileSystem;
using testing::Win32LongPaths;

// Each row gives the output folder an entry already named mstext.htm that cannot be replaced. The
// call must then return false, fill in a reason and leave the folder holding that one entry, with
// the old content still in it. After the rows come a folder that does not exist and the two path
// lengths on either side of the limit.
TEST_F(Win32FileSystem, EveryFailureLeavesTheOldPageAsItWas) {
  dir.Write("t\\a.txt", "a\r\n");
  // An output folder path that makes the page's path 260 characters long: one too many.
  const std::string base = dir / "";
  // The 11 is the length of "\mstext.htm", so the folder's path is 249 characters: a base of 40
  // gets 209 x's. The base must be shorter than 249, because the subtraction is unsigned and would
  // wrap to a huge count.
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
  // Both file systems work in the same temporary folder, so each pass has to remove what it made
  // before the next one starts.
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
      // The attributes go back to normal before the page is read, which also lets remove_all
      // delete a page that was read-only.
      if (!c.folder_named_page) {
        ::SetFileAttributesA(page.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ReadFile(page), "old page") << c.name;
      }
      // One name means that no half-written file stays beside the page. In the last row that name
      // is the folder itself.
      EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"}) << c.name;
      std::filesystem::remove_all(out);
    }
    EXPECT_FALSE(MakeIndexFile(core, FoundListOf({"\\a.txt"}), dir / "t", dir / "missing",
                               PageForm::kClassic));
    // In brenfold-legacy 260 characters fail, 259 do; brenfold reaches longer paths.
    const bool reaches_long_paths = file_system == wide.get();
    // create_directory returns false for a folder that is already there, so this also stops the
    // test if the previous pass left one behind.
    ASSERT_TRUE(std::filesystem::create_directory(long_folder));
    EXPECT_EQ(
        MakeIndexFile(core, FoundListOf({"\\a.txt"}), dir / "t", long_folder, PageForm::kClassic),
        reaches_long_paths);
    // The folder is empty exactly when the write failed: the narrow file system must leave nothing
    // in it, the wide one its page.
    EXPECT_EQ(NamesIn(long_folder).empty(), !reaches_long_paths);
    // One x fewer makes the folder 248 characters and the page's path 259, which both file systems
    // must accept. The rename takes along a page written above, so the wide pass replaces a page
    // here while the narrow pass creates one.
    const std::string shorter = long_folder.substr(0, long_folder.size() - 1);
    std::filesystem::rename(long_folder, shorter);
    EXPECT_TRUE(
        MakeIndexFile(core, FoundListOf({"\\a.txt"}), dir / "t", shorter, PageForm::kClassic));
    EXPECT_EQ(NamesIn(shorter), std::vector<std::string>{"mstext.htm"});
    std::filesystem::remove_all(shorter);
  }
}

// Only text is converted and compared; none of the named files is created. A short path must come
// back unchanged, whatever its spelling. A long one must come back absolute, with "/" turned into
// "\", "." and ".." worked out, and the prefix for a drive or a network share in front.
TEST(Win32Paths, PathsPastMaxPathTakeTheExtendedLengthFormOfTheirFullPath) {
  TempDir dir;
  const std::wstring here = Utf8ToWide(dir.path());  // C:\..., on drive C:
  // The rows for "\" and "C:" without a folder expect results on drive C:, so they hold only when
  // the current directory is there.
  ASSERT_EQ(here.substr(0, 3), L"C:\\");
  const CurrentDirectory current(here);
  // At 300 characters the name alone is past MAX_PATH (260), so a row that contains it is long
  // whatever stands before it.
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

// The same long entry goes through listing, size, preview and page twice. The wide file system
// must succeed at each step; the narrow one must give an empty list, 0, an empty preview and a
// failed page.
TEST_F(Win32LongPaths, BrenfoldListsSizesPreviewsAndLinksThemAndLegacyKeepsTheAnsiLimit) {
  const CodePage code_page = CodePage::FromLocale();
  const Core brenfold(kBrenfold, *wide, code_page.charset(), "en_US.UTF-8",
                      platform::kWindowsPathRules);
  std::vector<std::string> found;
  FindTextFiles(brenfold, text_folder, "", found);
  EXPECT_EQ(found, std::vector<std::string>{entry});
  // "first line" and "second", each ended by CR LF, come to 10 + 2 + 6 + 2 = 20 bytes.
  EXPECT_EQ(GetFileSizeOf(*wide, file), 20);
  EXPECT_EQ(GetPreviewText(brenfold, file), "first line<br>second<br>");
  ASSERT_TRUE(
      MakeIndexFile(brenfold, FoundListOf(found), text_folder, out_folder, PageForm::kClassic));
  // The test's own read needs the prefix too, since the page's path is past MAX_PATH.
  const std::string page = ReadFile("\\\\?\\" + out_folder + "\\mstext.htm");
  EXPECT_NE(page.find("<a href=\"." + entry + "\">"), std::string::npos);  // relative
  EXPECT_NE(page.find("-- size = 20Byte\r\n<p class=\"prev\">\r\nfirst line<br>second<br>\r\n"),
            std::string::npos);
  {
    // A relative text folder, and one spelt with "/" and "..", are made whole first.
    const CurrentDirectory current(Utf8ToWide(dir.path()));
    for (const std::string& text : {std::string("t"), dir.path() + "/t/x/.."}) {
      // Cleared so that the entry found by an earlier call cannot satisfy the check.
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
  // The entry is passed by hand because the listing above found none, so that the output path is
  // tried with something to write.
  EXPECT_FALSE(MakeIndexFile(legacy, FoundListOf({entry}), text_folder, out_folder + "\\",
                             PageForm::kClassic));
}

// The size is cut to its low 32 bits and read as signed. 3 GiB is 3221225472, less 4294967296
// gives -1073741824; 5 GiB is 5368709120, less 4294967296 gives 1073741824, which looks like an
// ordinary 1 GiB.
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
    // DeviceIoControl needs somewhere to put its count when no OVERLAPPED is given. Its result is
    // not checked: sparseness only saves disk space, and the file's size is the same without it.
    DWORD returned = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = c.size;
    // Moving the pointer and setting the end there gives the file its size without writing any
    // data. The handle shares nothing, so it is closed before the sizes are asked for.
    ASSERT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file));
    ::CloseHandle(file);
    EXPECT_EQ(GetFileSizeOf(*wide, path), c.printed) << c.name;
    EXPECT_EQ(GetFileSizeOf(*narrow, path), c.printed) << c.name;
    ::DeleteFileA(path.c_str());
  }
  // A folder and a name that does not exist both count as 0, not as an error.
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
    // The order is part of the check: the subfolder's entry comes before s.htm, though "s.htm"
    // sorts before "sub". MsText.Htm is absent because the page's own name is left out in any case
    // of letters.
    EXPECT_EQ(found, (std::vector<std::string>{"\\sub\\h.txt", "\\s.htm"}));
  }
}

// Two spellings of one folder must resolve to the same id and path, and the page's links must
// follow the resolved folders, not the spelling they were given in.
TEST_F(Win32FileSystem, FoldersAreComparedAndLinkedAsTheSystemResolvesThem) {
  dir.Write("t\\a.txt", "x\r\n");
  dir.MakeFolder("t\\sub");
  dir.MakeFolder("out");
  for (platform::FileSystem* file_system : {wide.get(), narrow.get()}) {
    const std::optional<platform::ResolvedFolder> plain = file_system->ResolveFolder(dir / "t");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->path.ends_with('\\')) << plain->path;
    // The characters after the drive letter must be ":\", which a path with the extended-length
    // prefix would fail.
    EXPECT_EQ(plain->path.substr(1, 2), ":\\") << plain->path;
    const std::optional<platform::ResolvedFolder> dotted =
        file_system->ResolveFolder(dir / "t\\sub\\..\\.\\");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->id, plain->id);
    EXPECT_EQ(dotted->path, plain->path);
    // A file is not a folder, so it resolves to nothing, just as a name that does not exist does.
    EXPECT_FALSE(file_system->ResolveFolder(dir / "t\\a.txt"));
    EXPECT_FALSE(file_system->ResolveFolder(dir / "none"));

    const Core core(kBrenfold, *file_system, "windows-1252", "en_US.UTF-8",
                    platform::kWindowsPathRules);
    // Each link leads from the output folder to t\a.txt. From out it goes up one folder and down
    // into t, giving "..\t\a.txt"; from t itself, even spelt t\sub\..\, it is ".\a.txt".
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

// Another drive has no relative way from the page: the link is an absolute file: address.
// Wine's Z: is the Linux root, beside the C: of the temporary folders.
TEST_F(Win32FileSystem, ATextFolderOnAnotherDriveIsLinkedByAFileAddress) {
  const std::optional<platform::ResolvedFolder> text = wide->ResolveFolder(dir.path());
  ASSERT_TRUE(text);
  const std::string other_root = text->path.starts_with("Z:") ? "C:\\" : "Z:\\tmp";
  const std::optional<platform::ResolvedFolder> other = wide->ResolveFolder(other_root);
  // The first two characters are the drive letter and colon. If they match, both folders share a
  // drive and a relative link would be right, so the test is skipped.
  if (!other || other->path.substr(0, 2) == text->path.substr(0, 2)) {
    GTEST_SKIP() << "no second drive to write into beside " << text->path;
  }
  // Only its unique last name is used, for a folder on the other drive. That folder is not covered
  // by this object's cleanup, hence the remove_all at the end.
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

}  // namespace
}  // namespace brenfold
