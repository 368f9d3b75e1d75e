/*
 * Mirrors newly appended page text into a bounded copy before it is spilled.
 */
#include "indexing/preview_copy.h"

#include <algorithm>

namespace brenfold {

void CopiedOutput::Copy() {
  const std::string& text = out_.text();
  if (text.size() <= mark_) return;
  // The min keeps the subtraction from wrapping when the copy already exceeds the bound.
  const std::size_t room = bound_ - std::min(bound_, copy_.size());
  const std::size_t added = text.size() - mark_;
  copy_.append(text, mark_, std::min(room, added));
  if (added > room && cut_ != nullptr) *cut_ = true;
  mark_ = text.size();
}

}  // namespace brenfold
