// Standard output and error for a test, as two files of a folder of their own, and what was
// written to one. Not tmpfile(): Windows makes those in the drive's root, where tests side by
// side can fail to get one.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace brenfold::testing {

struct StreamFiles {
  TempDir dir;
  std::FILE* out = std::fopen((dir / "out").c_str(), "w+b");
  std::FILE* err = std::fopen((dir / "err").c_str(), "w+b");

  StreamFiles() {
    if (!ok()) ADD_FAILURE() << "cannot make the stream files in " << dir.path();
  }
  ~StreamFiles() {
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
  }
  StreamFiles(const StreamFiles&) = delete;
  StreamFiles& operator=(const StreamFiles&) = delete;
  bool ok() const { return out != nullptr && err != nullptr; }
};

// Everything written to `file` so far.
inline std::string Drain(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

}  // namespace brenfold::testing
