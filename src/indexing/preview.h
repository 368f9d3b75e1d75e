// The preview of a file that is already open, for the page writer, which has looked the
// file up for its size already.
#pragma once

#include <string>

#include "indexing/page_text.h"
#include "platform/file_system.h"

namespace brenfold {

// Where a preview goes. A line has no length limit, so the preview does not gather it: it
// appends to text() a piece at a time and calls Spill() after each piece, when what text()
// holds may be handed on to the page's file.
class PreviewSink {
 public:
  virtual ~PreviewSink() = default;
  virtual std::string& text() = 0;
  virtual void Spill() = 0;
  // Takes back all that the preview has appended, spilled or not.
  virtual void Discard() = 0;
  // The sink takes nothing more: the preview ends where it stands.
  virtual bool Stopped() const { return false; }
};

// Appends the preview of an open file to `sink`; on a read error discards what it appended
// and answers false. It ends early, keeping what it appended, when the sink stops.
bool AppendPreview(const PageText& page_text, LineEnd line_end, platform::ReadableFile& file,
                   PreviewSink& sink);

}  // namespace brenfold
