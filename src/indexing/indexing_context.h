// What the indexing core works with, set up once at start-up by each front end.
#pragma once

#include <optional>
#include <string>

#include "indexing/collation.h"
#include "indexing/variant.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace brenfold {

class ExcludePatterns;
class PageEntrySink;
class PageRecord;

struct IndexingContext {
  const Variant& variant;
  platform::FileSystem& file_system;
  const CodePage& code_page;
  const Collation& collation;
  // The platform's by default; brenfold-legacy adds the code page's lead bytes.
  platform::PathRules path_rules = platform::kNativePathRules;
  // How many threads list folders, look entries up and read previews at once. 1 does all
  // of it on the caller's thread, one step after another; any number gives the same page
  // and found list. More threads keep more disk requests in flight.
  unsigned threads = 1;
  // The address the page's links start with instead of the way from the page to the text
  // folder, for a page served from a web server that mirrors the tree (brenfold-cli --base).
  std::optional<std::string> link_base = std::nullopt;
  // Names the character set of a preview's text that is neither marked nor UTF-8.
  platform::CharsetDetector detect_charset = platform::DetectCharset;
  // How many threads a step may grow to while the disk keeps requests waiting (a cold
  // cache): waiting threads cost no processor, and a disk answers many requests at once
  // about as fast as one. Each thread holds at most two files open at a time (a folder and
  // a file it reads), so this bounds the files a run holds open. Growing never changes
  // the page; no more than `threads`: no growing.
  unsigned threads_while_disk_waits = 0;
  // What the scan leaves out (brenfold-cli --exclude): a folder it excludes is never
  // listed. None: nothing.
  const ExcludePatterns* exclude = nullptr;
  // What hears of each entry the page writer makes (brenfold-cli --list); none: nothing.
  PageEntrySink* entry_sink = nullptr;
  // What an earlier run kept of its previews, and what this one keeps (brenfold-cli
  // --update): a file found as it was is not read again. None: every file is read.
  PageRecord* page_record = nullptr;
};

// The most threads a step of a run may have at once (see threads_while_disk_waits).
inline unsigned MostThreads(const IndexingContext& context) {
  return context.threads_while_disk_waits > context.threads ? context.threads_while_disk_waits
                                                            : context.threads;
}

}  // namespace brenfold
