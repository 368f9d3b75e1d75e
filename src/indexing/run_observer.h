// Everything a front end may watch of a Make Index run, in one object: how far it has come
// and what it left out of the page. Each call does nothing unless a front end overrides
// it, so a front end starts from this and takes only what it shows.
#pragma once

#include <cstddef>
#include <string_view>

#include "indexing/progress.h"

namespace brenfold {

class RunObserver : public IndexProgress, public IndexGaps {
 public:
  void FolderScanned(std::size_t /*folders_scanned*/, std::size_t /*entries_found*/) override {}
  void EntryWritten(std::size_t /*entries_written*/, std::size_t /*entries_total*/) override {}
  void FolderNotListed(std::string_view /*path*/, std::string_view /*reason*/) override {}
  void FileNotRead(std::string_view /*path*/, std::string_view /*reason*/) override {}
  void EntryUnreachable(std::string_view /*path*/) override {}
};

}  // namespace brenfold
