#include "indexing/preview_copy.h"

#include <algorithm>

namespace brenfold {

void CopiedOutput::Copy() {
  const std::string& text = out_.text();
  if (text.size() <= mark_) return;
  const std::size_t room =
      PreviewCopy::kKeptBytes - std::min(PreviewCopy::kKeptBytes, copy_.text.size());
  const std::size_t added = text.size() - mark_;
  copy_.text.append(text, mark_, std::min(room, added));
  if (added > room) copy_.cut = true;
  mark_ = text.size();
}

}  // namespace brenfold
