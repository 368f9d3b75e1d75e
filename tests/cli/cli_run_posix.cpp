/*
 * Runs the program in a forked child, waits for it to end and returns its exit status with what it
 * wrote. The child sets up its folder, streams, locale and limits itself, between fork and execv,
 * so that none of this touches the test process. Where a checked step fails there, the exit status
 * is all the parent learns of it: 127, or one of the three codes that LimitNotHeld puts into
 * words.
 */
#include "cli/cli_run_posix.h"

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace brenfold::testing {

void HoldToProcesses(rlim_t processes, const TempDir& dir) {
  if (::geteuid() != 0 && processes > 2) ::_exit(kNoUserOfItsOwn);
  if (::geteuid() == 0) {
    // One that no other process runs as, which no other test picks at once.
    const uid_t user = 61000 + static_cast<uid_t>(::getppid() % 3000);
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path(), error)) {
      ::lchown(entry.path().c_str(), user, user);
    }
    // The groups go before the user: once setresuid has given up root, the other calls here would
    // be refused. `error` is set where the walk above could not begin.
    if (error || ::lchown(dir.path().c_str(), user, user) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0) {
      ::_exit(kNoUserOfItsOwn);
    }
  }
  const struct rlimit limit = {processes, processes};
  if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(kLimitDoesNotHold);
  // A user that may exceed it (CAP_SYS_RESOURCE) could start a thread here.
  pthread_t thread;
  // Only a limit of 1 can be tried out this way: the child is itself the one process allowed, so a
  // thread that starts proves the limit void.
  if (processes == 1 &&
      ::pthread_create(
          &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0) {
    ::_exit(kLimitDoesNotHold);
  }
  // The leak check at the end needs a thread of its own.
  const char* asan = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(),
           1);
  ::alarm(120);
}

std::optional<std::string> LimitNotHeld(int status) {
  switch (status) {
    case kNoUserOfItsOwn: return "no user of its own to run as (that takes root)";
    case kLimitDoesNotHold: return "the process limit (prlimit --nproc) does not hold here";
    case kProgramNotReachable: return "the build folder cannot be reached by another user";
  }
  // Any other status, 0 included, counts as the program's own.
  return std::nullopt;
}

CliRun RunCli(const TempDir& dir, const std::string& cwd, std::vector<std::string> arguments,
              Output output, const Locale& locale, rlim_t open_files, rlim_t processes,
              const char* program) {
  const std::string out_path = dir / "stdout";
  const std::string err_path = dir / "stderr";
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {-1, {}, {}};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::close(pipe_ends[0]);  // nobody reads: a reader that went away
    if (output == Output::kClosedPipe) {
      ::dup2(pipe_ends[1], STDOUT_FILENO);
    } else if (!std::freopen(output == Output::kFullDisk ? "/dev/full" : out_path.c_str(), "w",
                             stdout)) {
      ::_exit(127);
    }
    if (!std::freopen(err_path.c_str(), "w", stderr)) ::_exit(127);
    ::setenv("LC_ALL", locale.name, 1);
    if (!locale.path.empty()) ::setenv("LOCPATH", locale.path.c_str(), 1);
    if (open_files != 0) {
      const struct rlimit limit = {open_files, open_files};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(127);
    }
    // Comes after the redirections because it may give up root: the output files made in `dir`
    // above then change owner with the rest of it.
    if (processes != 0) HoldToProcesses(processes, dir);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(processes != 0 && errno == EACCES ? kProgramNotReachable : 127);
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Here -1 means that a signal ended the child, such as the alarm HoldToProcesses sets, which
  // stays pending across execv.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out_path), ReadFile(err_path)};
}

}  // namespace brenfold::testing
