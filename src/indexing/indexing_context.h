// What the indexing core works with, set up once at start-up by each front end.
#pragma once

#include "indexing/code_page.h"
#include "indexing/collation.h"
#include "indexing/variant.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace brenfold {

struct IndexingContext {
  const Variant& variant;
  platform::FileSystem& file_system;
  const CodePage& code_page;
  const Collation& collation;
  // The platform's by default; brenfold-legacy adds the code page's lead bytes.
  platform::PathRules path_rules = platform::kNativePathRules;
};

}  // namespace brenfold
