// The exclude patterns' table checked against git's own reading of the same patterns in a
// .gitignore, on a real tree, where git is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "indexing/exclude_patterns.h"
#include "platform/file_system.h"
#include "support/exclude_cases.h"
#include "support/scan.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::Found;

// What a command prints on its standard output, NUL-separated fields split.
Found OutputOf(const std::string& command) {
  Found lines;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string text;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, count);
  }
  ::pclose(pipe);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(ExcludePatternsAgainstGit, GitKeepsTheSameFiles) {
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  for (const testing::ExcludeCase& row : testing::kExcludeCases) {
    const testing::TempDir dir;
    for (const std::string& path : testing::kExcludeTree) dir.Write(path, "text");
    std::string gitignore;
    for (const std::string& line : row.patterns) gitignore += line + "\n";
    dir.Write(".gitignore", gitignore);
    // The files git leaves untracked and does not ignore: those a run keeps.
    Found by_git = OutputOf("cd '" + dir.path() +
                            "' && git init -q . && git -c core.ignorecase=false ls-files -z "
                            "--others --exclude-standard");
    std::erase(by_git, ".gitignore");
    std::sort(by_git.begin(), by_git.end());
    EXPECT_EQ(by_git, row.kept) << "git, " << ::testing::PrintToString(row.patterns);

    const CodePage utf8("UTF-8");
    ExcludePatterns patterns({utf8});
    for (const std::string& line : row.patterns) ASSERT_TRUE(patterns.AddLine(line, nullptr));
    const auto file_system = platform::MakeNativeFileSystem();
    testing::Core core(kBrenfold, *file_system);
    core.set_exclude(&patterns);
    Found found;
    testing::FindTextFiles(core, dir.path(), "", found);
    for (std::string& path : found) path.erase(0, 1);
    std::erase(found, "old.txt");  // the folder, found for its name
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, by_git) << ::testing::PrintToString(row.patterns);
  }
}

}  // namespace
}  // namespace brenfold
