// The classic index page: a list item an entry, with its link, its size and, for a .TXT
// entry, a short preview.
#pragma once

#include <memory>

#include "indexing/page_form.h"

namespace brenfold {

std::unique_ptr<IndexPageForm> ClassicPageForm(const PageRun& run);

}  // namespace brenfold
