/*
 * Builds a command line around the program's quoted path and starts it with the caller's output
 * handles and the test's own standard input.
 */
#include "cli/cli_start_win32.h"

#include "platform/win32_text.h"

namespace brenfold::testing {

std::wstring CliPath() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"brenfold-cli.exe";
}

bool StartCli(const std::string& folder, const std::wstring& arguments, HANDLE out, HANDLE err,
              PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring command = L"\"" + CliPath() + L"\" " + arguments;
  process = PROCESS_INFORMATION{};
  // The output handles reach the program only because inheriting is on (TRUE). CreateProcessW may
  // write to the command line, hence the writable buffer.
  return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          platform::Utf8ToWide(folder).c_str(), &startup, &process) != 0;
}

}  // namespace brenfold::testing
