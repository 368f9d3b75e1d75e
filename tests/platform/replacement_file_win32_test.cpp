// The page's file on Windows until it takes the old page's place: out of sight while it is
// written, and removed by the system however the process ends, TerminateProcess included.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/win32_text.h"
#include "support/temp_dir.h"

namespace brenfold::platform {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::TempDir;

constexpr NameEncoding kBothEncodings[] = {NameEncoding::kUtf8, NameEncoding::kCodePage};

const char* NameOf(NameEncoding names) {
  return names == NameEncoding::kUtf8 ? "utf8" : "codepage";
}

// The attributes of each entry of a folder, as its listing gives them: a file that is to be
// removed on close cannot be opened to ask.
std::vector<DWORD> AttributesIn(const std::string& folder) {
  std::vector<DWORD> attributes;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return attributes;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") attributes.push_back(data.dwFileAttributes);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return attributes;
}

// Wine keeps the hidden attribute only where the Linux file system holds extended
// attributes; Windows always does.
bool KeepsHiddenAttribute(const TempDir& dir) {
  const std::wstring probe = Utf8ToWide(dir.Write("hidden probe", ""));
  return ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_HIDDEN) &&
         (::GetFileAttributesW(probe.c_str()) & FILE_ATTRIBUTE_HIDDEN) &&
         ::DeleteFileW(probe.c_str());
}

class Win32ReplacementFile : public ::testing::Test {
 protected:
  TempDir dir;
  std::string out = dir.MakeFolder("out");
  std::string page = out + "\\mstext.htm";
};

TEST_F(Win32ReplacementFile, HiddenWhileWrittenAndAPlainPageOnceCommitted) {
  const bool keeps_hidden = KeepsHiddenAttribute(dir);
  if (!keeps_hidden) std::printf("note: this file system keeps no hidden attribute\n");
  for (NameEncoding names : kBothEncodings) {
    SCOPED_TRACE(NameOf(names));
    dir.Write("out\\mstext.htm", "old page");
    const auto file_system = MakeNativeFileSystem(names);
    // Twice: a page left hidden could not be replaced the second time.
    for (int run = 0; run < 2; ++run) {
      const auto file = file_system->StartReplacement(page, nullptr);
      ASSERT_NE(file, nullptr);
      ASSERT_TRUE(file->Write("new page", 8, nullptr));
      const std::vector<DWORD> attributes = AttributesIn(out);
      ASSERT_EQ(attributes.size(), 2u);
      if (keeps_hidden) {
        // The old page and the new one, in either order.
        EXPECT_NE((attributes[0] ^ attributes[1]) & FILE_ATTRIBUTE_HIDDEN, 0u);
      }
      IoError error;
      ASSERT_TRUE(file->Commit(&error)) << error.reason;
      EXPECT_EQ(ReadFile(page), "new page");
      EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"});
      const DWORD committed = ::GetFileAttributesW(Utf8ToWide(page).c_str());
      EXPECT_EQ(committed & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
    }
  }
}

// The writer program, started with its output and input through pipes.
class Writer {
 public:
  Writer(const std::string& page, NameEncoding names, const char* point) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_out = INVALID_HANDLE_VALUE;
    HANDLE child_in = INVALID_HANDLE_VALUE;
    if (!::CreatePipe(&out_, &child_out, &inherit, 0) ||
        !::CreatePipe(&child_in, &in_, &inherit, 0)) {
      return;
    }
    ::SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + ProgramPath() + L"\" \"" + Utf8ToWide(page) + L"\" " +
                           Utf8ToWide(NameOf(names)) + L" " + Utf8ToWide(point);
    started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process_);
    ::CloseHandle(child_out);  // the pipe ends once the program's end is closed
    ::CloseHandle(child_in);
  }
  ~Writer() {
    if (started_) {
      ::TerminateProcess(process_.hProcess, 1);
      ::WaitForSingleObject(process_.hProcess, INFINITE);
      ::CloseHandle(process_.hProcess);
      ::CloseHandle(process_.hThread);
    }
    ::CloseHandle(out_);
    ::CloseHandle(in_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The line the program prints when it reaches its point; what it printed before it ended
  // otherwise.
  std::string FirstLine() {
    std::string line;
    char c;
    DWORD count = 0;
    while (line.find('\n') == std::string::npos && ::ReadFile(out_, &c, 1, &count, nullptr) &&
           count == 1) {
      line += c;
    }
    return line;
  }

  // Ends the program as taskkill /F does, and waits until the system has closed its handles.
  DWORD Terminate() {
    ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process_.hProcess, &status);
    return status;
  }

  bool started() const { return started_; }

 private:
  static std::wstring ProgramPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"replacement-writer.exe";
  }

  HANDLE out_ = INVALID_HANDLE_VALUE;  // what the program prints
  HANDLE in_ = INVALID_HANDLE_VALUE;   // never written: the program waits on it
  bool started_ = false;
  PROCESS_INFORMATION process_{};
};

TEST_F(Win32ReplacementFile, AProcessEndedFromOutsideLeavesOnlyTheOldPageOrTheWholeNewOne) {
  constexpr const char* kPoints[] = {"started", "written", "truncated", "committed"};
  for (NameEncoding names : kBothEncodings) {
    for (const char* point : kPoints) {
      SCOPED_TRACE(std::string(NameOf(names)) + ", ended when " + point);
      dir.Write("out\\mstext.htm", "old page");
      Writer writer(page, names, point);
      ASSERT_TRUE(writer.started());
      ASSERT_EQ(writer.FirstLine(), std::string(point) + "\n");
      EXPECT_EQ(writer.Terminate(), 1u);
      EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"});
      if (std::string(point) == "committed") {
        EXPECT_EQ(ReadFile(page), std::string(6 * 1024 * 1024, 'x'));
      } else {
        EXPECT_EQ(ReadFile(page), "old page");
      }
    }
  }
}

// A page that another program holds open without FILE_SHARE_DELETE cannot be replaced: the
// commit fails, and the new file is still the system's to remove.
TEST_F(Win32ReplacementFile, ACommitThatFailsLeavesTheOldPageAndNothingElse) {
  for (NameEncoding names : kBothEncodings) {
    SCOPED_TRACE(NameOf(names));
    dir.Write("out\\mstext.htm", "old page");
    const auto file_system = MakeNativeFileSystem(names);
    {
      const auto file = file_system->StartReplacement(page, nullptr);
      ASSERT_NE(file, nullptr);
      ASSERT_TRUE(file->Write("new page", 8, nullptr));
      const HANDLE held = ::CreateFileW(Utf8ToWide(page).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      IoError error;
      EXPECT_FALSE(file->Commit(&error));
      EXPECT_FALSE(error.reason.empty());
      ::CloseHandle(held);
      EXPECT_EQ(NamesIn(out).size(), 2u);
    }
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"mstext.htm"});
    EXPECT_EQ(ReadFile(page), "old page");
  }
}

}  // namespace
}  // namespace brenfold::platform
