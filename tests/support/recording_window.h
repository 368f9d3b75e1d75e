// A window for runs of the command without a toolkit: it answers with two folder texts and
// keeps what the run showed (the found-files box's lines, the messages) and every call but
// the adding of a found file, in order.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "indexing/make_index.h"

namespace brenfold::testing {

class RecordingWindow final : public IndexWindow {
 public:
  RecordingWindow() = default;
  RecordingWindow(std::string text_folder, std::string output_folder)
      : text_folder(std::move(text_folder)), output_folder(std::move(output_folder)) {}

  std::string text_folder;
  std::string output_folder;
  std::vector<std::string> box{"Found files."};  // as the window starts
  std::vector<std::string> messages;
  std::vector<std::string> calls;

  std::string TextFolderText() override {
    calls.push_back("read text folder");
    return text_folder;
  }
  std::string OutputFolderText() override {
    calls.push_back("read output folder");
    return output_folder;
  }
  void ClearFoundFiles() override {
    calls.push_back("clear");
    box.clear();
  }
  void AddFoundFile(std::string_view entry_path) override { box.emplace_back(entry_path); }
  void ShowMessage(std::string_view message) override {
    calls.push_back("message " + std::string(message));
    messages.emplace_back(message);
  }
};

}  // namespace brenfold::testing
