// A fresh folder per test, removed with everything in it afterwards, and the functions that
// make small fixture trees in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brenfold::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's absolute path, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + the separator + relative, its "/" spelt as the platform does
  std::string operator/(std::string_view relative) const;

  // Writes a file (making the folders above it); returns its path.
  std::string Write(std::string_view relative, std::string_view content) const;
  std::string MakeFolder(std::string_view relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
// The names of every entry in a folder, sorted, so that a stray temporary file shows.
std::vector<std::string> NamesIn(const std::string& folder);

}  // namespace brenfold::testing
