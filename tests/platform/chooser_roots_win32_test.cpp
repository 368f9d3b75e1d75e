// The folders the chooser starts from on Windows: the drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/chooser_roots.h"

namespace brenfold {
namespace {

TEST(Win32ChooserRoots, DriveLettersWithTheirBackslash) {
  const std::vector<std::string> roots = platform::ChooserRoots();
  ASSERT_FALSE(roots.empty());
  for (const std::string& root : roots) {
    EXPECT_EQ(root.size(), 3u) << root;
    EXPECT_EQ(root.substr(1), ":\\") << root;
  }
  EXPECT_NE(std::find(roots.begin(), roots.end(), "C:\\"), roots.end());
}

}  // namespace
}  // namespace brenfold
