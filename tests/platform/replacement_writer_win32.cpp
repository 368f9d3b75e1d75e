// Writes a new page through the Win32 file system and stops at a chosen point of the run, for
// a test that ends it there from outside (TerminateProcess).
//   replacement-writer PAGE utf8|codepage started|written|truncated|committed
// At the point it prints the point's name and a line end, then waits for input that never
// comes. Exit status 2: a step failed before the point; 3: told to go on.
// windows.h comes first: shellapi.h builds on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/win32_text.h"

namespace {

using brenfold::platform::NameEncoding;

// A page of some size: 12 MiB, written 64 KiB at a time.
constexpr std::size_t kChunk = 64 * 1024;
constexpr int kChunks = 192;

// Returns only when told to go on, which the test never does.
int StopHere(const char* point) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const std::string line = std::string(point) + "\n";
  DWORD count = 0;
  ::WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &count, nullptr);
  char byte;
  ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr);
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 64;
  const NameEncoding names =
      std::string_view(argv[2]) == "codepage" ? NameEncoding::kCodePage : NameEncoding::kUtf8;
  // argv holds code page bytes; brenfold's names are UTF-8.
  std::string page = argv[1];
  if (names == NameEncoding::kUtf8) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) return 64;
    page = brenfold::platform::WideToUtf8(wide[1]);
    ::LocalFree(wide);
  }
  const std::string_view point = argv[3];
  const auto file_system = brenfold::platform::MakeNativeFileSystem(names);
  const auto file = file_system->StartReplacement(page, nullptr);
  if (file == nullptr) return 2;
  if (point == "started") return StopHere("started");
  const std::string chunk(kChunk, 'x');
  for (int i = 0; i < kChunks; ++i) {
    if (!file->Write(chunk.data(), chunk.size(), nullptr)) return 2;
  }
  if (point == "written") return StopHere("written");
  // As the page writer takes back an entry that failed part way.
  if (!file->TruncateTo(kChunk * kChunks / 2, nullptr)) return 2;
  if (point == "truncated") return StopHere("truncated");
  if (!file->Commit(nullptr)) return 2;
  return StopHere("committed");
}
