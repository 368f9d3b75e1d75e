// What the Windows tests of the native file system share: files made and read through the
// wide API whatever their names, the code page the tests run under, and trees whose paths
// pass MAX_PATH.
#pragma once

// windows.h first: the fixtures' callers build on it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/find_text_files.h"
#include "indexing/make_index_file.h"
#include "platform/file_system.h"
#include "platform/win32_text.h"
#include "support/core.h"
#include "support/found_list_of.h"
#include "support/scan.h"
#include "support/temp_dir.h"

namespace brenfold::testing {

inline bool Is932() {
  return ::GetACP() == 932;
}

// Writes a file whose name is UTF-8, through the wide API.
inline void WriteWide(const std::string& path, std::string_view content) {
  const HANDLE file = ::CreateFileW(platform::Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  ::CloseHandle(file);
}

inline void MakeFolderWide(const std::string& path) {
  ASSERT_TRUE(::CreateDirectoryW(platform::Utf8ToWide(path).c_str(), nullptr)) << path;
}

// A file whose path is UTF-8 (".." and all), through the wide API; "(none)" when there is
// none.
inline std::string ReadWide(const std::string& path) {
  const HANDLE file =
      ::CreateFileW(platform::Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
inline std::string ShortNameOf(const std::string& path) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(platform::Utf8ToWide(path).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return "(none)";
  ::FindClose(find);
  return platform::WideToUtf8(data.cAlternateFileName);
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

class Win32FileSystem : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<platform::FileSystem> wide =
      platform::MakeNativeFileSystem(platform::NameEncoding::kUtf8);
  std::unique_ptr<platform::FileSystem> narrow =
      platform::MakeNativeFileSystem(platform::NameEncoding::kCodePage);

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
  static std::wstring Extended(const std::string& path) {
    return L"\\\\?\\" + platform::Utf8ToWide(path);
  }
  static void MakeLong(const std::string& folder) {
    ASSERT_TRUE(::CreateDirectoryW(Extended(folder).c_str(), nullptr)) << folder.size();
  }

  std::string text_folder;
  std::string entry;  // \ddd...\a.txt
  std::string file;   // its 300-character path
  std::string out_folder;
};

// The page's link for an entry \a.txt of the text folder `text` written into `output`.
inline std::string LinkOfPage(const Core& core, const std::string& text,
                              const std::string& output) {
  if (!MakeIndexFile(core, FoundListOf({"\\a.txt"}), text, output, PageForm::kClassic))
    return "(not written)";
  std::string page_path = output;
  if (!page_path.ends_with('\\')) page_path += '\\';
  const std::string page = ReadFile(page_path + "mstext.htm");
  const std::size_t start = page.find("<a href=\"");
  if (start == std::string::npos) return "(no link)";
  return page.substr(start + 9, page.find('"', start + 9) - start - 9);
}

}  // namespace brenfold::testing
