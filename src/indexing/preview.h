// The preview of a file that is already open, for the page writer, which has looked the
// file up for its size already.
#pragma once

#include <string>

#include "indexing/indexing_context.h"

namespace brenfold {

std::string ReadPreview(const IndexingContext& context, platform::ReadableFile& file);

}  // namespace brenfold
