// Where brenfold-cli's --list goes: a file written as the page is, whole or not at all; the
// numbered files of a bulk list (FILE.0001, FILE.0002, ...), each at most kBulkFileBytes
// and ending between two records; or standard output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "indexing/entry_list.h"
#include "indexing/list_formats.h"
#include "platform/file_system.h"

namespace brenfold::cli {

// What one request to a bulk API takes by default at most (OpenSearch's and
// Elasticsearch's http.max_content_length is 100 MB; 8 MiB loads quickly and is safe
// behind proxies too).
inline constexpr std::size_t kBulkFileBytes = 8 * 1024 * 1024;

class ListFiles : public ListOutput {
 public:
  // The list's new file or files at `path` ("-": `out`), held as `names` holds paths;
  // nothing, with `error` filled, where the first cannot be made.
  static std::unique_ptr<ListFiles> Start(platform::FileSystem& file_system,
                                          platform::NameEncoding names, ListFormat format,
                                          const std::string& path, std::FILE* out,
                                          platform::IoError* error);

  // Gives the new files their names and removes the numbered ones of an earlier, longer
  // run, or writes what standard output still waits for. False, with the file that failed
  // ("-" for standard output, which a reader that stopped early does not fail) and why,
  // when something could not be written.
  virtual bool Finish(std::string* failed_path, platform::IoError* error) = 0;
};

}  // namespace brenfold::cli
