// Where the index page's links start, so that each leads from the page to its file wherever
// the page is written: "." in the text folder itself, as pages have always been; the way from
// the output folder to the text folder elsewhere ("../docs"); an absolute file: address where
// Windows has no such way (another drive or share); or an address the user gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/path_rules.h"

namespace brenfold {

struct IndexingContext;

struct LinkBase {
  enum class Kind {
    kTextFolder,  // the page is in the text folder: "." and the entry path
    kRelative,    // `path` is the way from the output folder to the text folder
    kFileUrl,     // `path` is the resolved text folder, absolute (Windows)
    kGiven,       // `path` is the user's own address, put in as given
  };
  Kind kind = Kind::kTextFolder;
  std::string path;
};

// The way from folder `from` to folder `to`, both absolute and resolved, spelt by `rules`:
// "..", "../docs", "sub/deeper", "" for the same folder. Windows paths begin with a drive
// (C:) or a share (\\server\share), whose letter case does not count, nor does that of
// ASCII letters in names; nothing when the two lie on different drives or shares.
std::optional<std::string> RelativeWay(const platform::PathRules& rules, std::string_view from,
                                       std::string_view to);

// The links' start for a page of `text_folder` written into `output_folder` (folder texts,
// as the user left them). The folders are compared as the file system resolves them, so
// that two spellings of one folder give today's links; where either cannot be resolved, the
// links stay as they were too.
LinkBase LinkBaseFor(const IndexingContext& context, const std::string& text_folder,
                     const std::string& output_folder);

}  // namespace brenfold
