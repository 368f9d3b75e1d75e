// brenfold-cli run as a script runs it, for the command-line tests: its arguments, where
// its output goes, its locale and limits; its exit status and what it wrote.
#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brenfold::testing {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Where the found lines go.
enum class Output { kFile, kClosedPipe, kFullDisk };

// How a child held to a process limit ends before it runs the program, where the limit
// cannot be made to hold; the tests that need it are skipped then.
constexpr int kNoUserOfItsOwn = 121;  // root, and no other user to become, or not root
constexpr int kLimitDoesNotHold = 122;
constexpr int kProgramNotReachable = 123;  // by the user the child has become

// In a child, before it runs a program: at most `processes` processes and threads of its
// user at once (as `prlimit --nproc` sets them), so that the program can start so many
// threads besides its own, less one, where its user runs nothing else. Root is not held
// to the limit: run as root, the child becomes a user of its own, who owns `dir` then. A
// user who runs more (any other) leaves the program no thread at all, which is what 1 and
// 2 are for; more than 2 needs a user of its own. A program that waits for ever for a
// thread that never started ends after two minutes. Ends the child where that cannot be
// done.
void HoldToProcesses(rlim_t processes, const TempDir& dir);

// Why a run held to a process limit could not be made, or nothing where it was.
std::optional<std::string> LimitNotHeld(int status);

// Runs brenfold-cli in `cwd` with a UTF-8 locale or the one `locale` names (LC_ALL, and
// LOCPATH where it was made), standard error not a terminal; with `open_files`, that many
// files at most (soft and hard limit, as `ulimit -n` sets them); with `processes`, held to
// that many processes (HoldToProcesses). `program` may be another that takes the same
// arguments.
struct Locale {
  const char* name = "C.UTF-8";
  std::string path;  // LOCPATH, if any
};

CliRun RunCli(const TempDir& dir, const std::string& cwd, std::vector<std::string> arguments,
              Output output = Output::kFile, const Locale& locale = {}, rlim_t open_files = 0,
              rlim_t processes = 0, const char* program = BRENFOLD_CLI_PATH);

}  // namespace brenfold::testing
