/*
 * Passes a program's arguments and output through with as little change as it can. Names and
 * arguments stay the bytes they are; only WriteText converts, and only for a code page that is not
 * UTF-8. Each writer clears errno first, so that a stale value is not taken for its own failure.
 */
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>

#include "platform/console.h"

namespace brenfold::platform {

void PrepareProcess() {
  std::setlocale(LC_ALL, "");
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0, argv + 1 would lie past argv + argc, so that case gives an empty list.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::string NameOfArgument(std::string argument, NameEncoding /*names*/) {
  return argument;
}

CodePage OutputCodePage(const CodePage& locale) {
  return locale.Clone();
}

void WriteBytesAsTheyAre(std::FILE* /*stream*/) {}

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) != 0;
}

bool WriteText(std::FILE* stream, const CodePage& code_page, std::string_view utf8) {
  const std::string bytes =
      code_page.is_utf8() ? std::string(utf8) : Utf8ToCodePage(code_page, utf8);
  errno = 0;
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

bool WriteCodePageText(std::FILE* stream, const CodePage& /*code_page*/, std::string_view bytes) {
  errno = 0;
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

bool WriteBlock(std::FILE* stream, const CodePage& /*code_page*/, std::string_view bytes) {
  errno = 0;
  if (std::fflush(stream) != 0) return false;
  const int fd = ::fileno(stream);
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take less than it was given: of 10 bytes with 4 taken, the next turn offers the
    // last 6.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace brenfold::platform
