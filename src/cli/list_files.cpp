/*
 * Takes the list's text piece by piece through Append and settles everything in Finish, behind one
 * interface for a single file, numbered files or standard output. Start chooses among the three
 * and makes the first file at once, so a path that cannot be made is known before any text is
 * appended. Append reports nothing; failures met on the way are kept and come out of Finish, which
 * must be called at the end for the list to be complete.
 */
#include "cli/list_files.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "indexing/page_output.h"
#include "platform/console.h"
#include "platform/remove_file.h"

namespace brenfold::cli {

namespace {

// A new file, written in blocks as the page is.
struct NewFile {
  std::string path;
  // Declared before page, which writes to it, so that it is destroyed after page.
  std::unique_ptr<platform::ReplacementFile> file;
  platform::IoError error;
  std::unique_ptr<PageFile> page;
  std::size_t size = 0;

  static std::unique_ptr<NewFile> Start(platform::FileSystem& file_system, std::string path,
                                        platform::IoError* error) {
    // The object goes on the heap before page gets pointers into it, and it must not move
    // afterwards: page reports its failures through error, which Finish hands on.
    auto started = std::make_unique<NewFile>();
    started->path = std::move(path);
    started->file = file_system.StartReplacement(started->path, error);
    if (!started->file) return nullptr;
    started->page = std::make_unique<PageFile>(*started->file, &started->error);
    return started;
  }
  void Append(std::string_view text) {
    page->Append(text);
    size += text.size();
  }
  bool Finish(std::string* failed_path, platform::IoError* failure) {
    if (page->Finish()) return true;
    *failed_path = path;
    *failure = error;
    return false;
  }
};

class OneFile final : public ListFiles {
 public:
  explicit OneFile(std::unique_ptr<NewFile> file) : file_(std::move(file)) {}
  void Append(std::string_view text) override { file_->Append(text); }
  bool Finish(std::string* failed_path, platform::IoError* error) override {
    return file_->Finish(failed_path, error);
  }

 private:
  std::unique_ptr<NewFile> file_;
};

// Pads to at least four digits: 7 gives ".0007", 12345 stays ".12345".
std::string NumberedPath(const std::string& path, std::size_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return path + "." + digits;
}

class BulkFiles final : public ListFiles {
 public:
  BulkFiles(platform::FileSystem& file_system, platform::NameEncoding names, std::string path,
            std::unique_ptr<NewFile> first)
      : file_system_(file_system), names_(names), path_(std::move(path)) {
    files_.push_back(std::move(first));
  }

  // A record never straddles two files.
  void Append(std::string_view text) override {
    // Once a file could not be started, the rest of the list is dropped and Finish reports why.
    if (!start_failure_.reason.empty()) return;
    // The size > 0 test lets a text larger than the limit have a file to itself instead of leaving
    // an empty one behind. With 8388000 bytes in the file, 608 more just fit and 609 start the
    // next.
    if (files_.back()->size > 0 && files_.back()->size + text.size() > kBulkFileBytes) {
      const std::string path = NumberedPath(path_, files_.size() + 1);
      std::unique_ptr<NewFile> next = NewFile::Start(file_system_, path, &start_failure_);
      if (!next) {
        start_failed_path_ = path;
        // An empty reason means no failure in the tests of Append and Finish, so one is filled in.
        if (start_failure_.reason.empty()) start_failure_.reason = "cannot be made";
        return;
      }
      files_.push_back(std::move(next));
    }
    files_.back()->Append(text);
  }

  bool Finish(std::string* failed_path, platform::IoError* error) override {
    if (!start_failure_.reason.empty()) {
      *failed_path = start_failed_path_;
      *error = start_failure_;
      return false;
    }
    // New files are finished in number order, and a failure returns before any leftover of an
    // earlier run is removed.
    for (const std::unique_ptr<NewFile>& file : files_) {
      if (!file->Finish(failed_path, error)) return false;
    }
    // The files of an earlier run beyond the new ones, up to the first that is not there.
    for (std::size_t number = files_.size() + 1;; ++number) {
      const std::string path = NumberedPath(path_, number);
      platform::IoError failure;
      // With two new files and .0003 and .0004 left over, both go and the missing .0005 ends the
      // loop.
      if (platform::RemoveFile(path, names_, &failure)) continue;
      if (failure.kind == platform::IoError::Kind::kAbsent) return true;
      *failed_path = path;
      *error = failure;
      return false;
    }
  }

 private:
  platform::FileSystem& file_system_;
  platform::NameEncoding names_;
  std::string path_;
  std::vector<std::unique_ptr<NewFile>> files_;
  std::string start_failed_path_;
  platform::IoError start_failure_;
};

// Standard output takes the list's bytes as they are, a block at a time.
class StandardOutput final : public ListFiles {
 public:
  explicit StandardOutput(std::FILE* out) : out_(out) { platform::WriteBytesAsTheyAre(out); }
  void Append(std::string_view text) override {
    held_ += text;
    if (held_.size() >= kBlockSize) Flush();
  }
  bool Finish(std::string* failed_path, platform::IoError* error) override {
    Flush();
    // Bytes may still wait in stdio's buffer, so a write error can first show at this flush.
    if (output_error_ == 0 && std::fflush(out_) != 0) output_error_ = errno != 0 ? errno : EIO;
    // A reader that stops early (... | head) is no failure, as with the found lines.
    if (output_error_ == 0 || output_error_ == EPIPE) return true;
    *failed_path = "-";
    error->kind = platform::IoError::Kind::kOther;
    error->reason = std::strerror(output_error_);
    return false;
  }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  void Flush() {
    // After the first error nothing more is written, but held_ is still emptied, so it cannot grow
    // for the rest of the run.
    if (output_error_ == 0 && !held_.empty() && !platform::WriteBlock(out_, utf8_, held_)) {
      output_error_ = errno != 0 ? errno : EIO;
    }
    held_.clear();
  }

  std::FILE* out_;
  const CodePage utf8_{"UTF-8"};
  std::string held_;
  int output_error_ = 0;
};

}  // namespace

std::unique_ptr<ListFiles> ListFiles::Start(platform::FileSystem& file_system,
                                            platform::NameEncoding names, ListFormat format,
                                            const std::string& path, std::FILE* out,
                                            platform::IoError* error) {
  if (path == "-") return std::make_unique<StandardOutput>(out);
  const bool bulk = format == ListFormat::kBulk;
  std::unique_ptr<NewFile> first =
      NewFile::Start(file_system, bulk ? NumberedPath(path, 1) : path, error);
  if (!first) return nullptr;
  if (bulk) return std::make_unique<BulkFiles>(file_system, names, path, std::move(first));
  return std::make_unique<OneFile>(std::move(first));
}

}  // namespace brenfold::cli
