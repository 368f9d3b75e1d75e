// brenfold-cli.exe started by the Windows command-line tests: the program beside the test
// program, run in a test's folder with the output handles the test gives it.
#pragma once

#include <windows.h>

#include <string>

namespace brenfold::testing {

// brenfold-cli.exe, in the test program's own folder.
std::wstring CliPath();

// brenfold-cli.exe with `arguments`, its current folder `folder` (UTF-8), its standard
// output and error `out` and `err` (inheritable; the caller closes them), its standard input
// the test's. False where it could not be started.
bool StartCli(const std::string& folder, const std::wstring& arguments, HANDLE out, HANDLE err,
              PROCESS_INFORMATION& process);

}  // namespace brenfold::testing
