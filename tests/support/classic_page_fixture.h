// The classic page on the real file system: a fresh folder with an empty output folder "out"
// in it, and the page written there by brenfold.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "indexing/make_index_file.h"
#include "support/core.h"
#include "support/found_list_of.h"
#include "support/temp_dir.h"

namespace brenfold::testing {

inline FoundList Entries(std::initializer_list<const char*> entries) {
  return FoundListOf({entries.begin(), entries.end()});
}

class ClassicPage : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<platform::FileSystem> file_system = platform::MakeNativeFileSystem();
  Core core{kBrenfold, *file_system};
  std::string page_path = dir / "out/mstext.htm";

  void SetUp() override { dir.MakeFolder("out"); }
  bool Write(const FoundList& found, const std::string& text_folder,
             platform::IoError* error = nullptr) {
    return MakeIndexFile(core, found, text_folder, dir / "out", PageForm::kClassic, error);
  }
  // Every file left in the output folder, so that a stray temporary file shows.
  std::vector<std::string> OutputFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

}  // namespace brenfold::testing
