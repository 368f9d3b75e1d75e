// A front end that keeps what a run told it: the last report of each kind, whether any came
// on a thread other than the one that made it, and what the run left out of the page.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "indexing/run_observer.h"

namespace brenfold::testing {

class RecordingRun final : public RunObserver {
 public:
  void FolderScanned(std::size_t folders, std::size_t entries) override {
    other_thread = other_thread || std::this_thread::get_id() != owner;
    last_folders = folders;
    last_entries = entries;
  }
  void EntryWritten(std::size_t written, std::size_t total) override {
    other_thread = other_thread || std::this_thread::get_id() != owner;
    EXPECT_GE(written, last_written);  // the page's count never goes back
    last_written = written;
    last_total = total;
  }
  void FolderNotListed(std::string_view path, std::string_view reason) override {
    gap_lines.push_back("list " + std::string(path) + ": " + std::string(reason));
  }
  void FileNotRead(std::string_view path, std::string_view reason) override {
    gap_lines.push_back("read " + std::string(path) + ": " + std::string(reason));
  }
  void EntryUnreachable(std::string_view path) override {
    gap_lines.push_back("unreachable " + std::string(path));
  }

  std::thread::id owner = std::this_thread::get_id();
  bool other_thread = false;
  std::size_t last_folders = 0, last_entries = 0, last_written = 0, last_total = 0;
  std::vector<std::string> gap_lines;
};

}  // namespace brenfold::testing
