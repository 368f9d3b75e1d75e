// The text preview under each .TXT entry: of a file already open, and of an entry that the
// page writer has looked up for its size already, or of a path alone.
#pragma once

#include <optional>
#include <string>

#include "indexing/indexing_context.h"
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
// and answers false (`error` tells why). It ends early, keeping what it appended, when the
// sink stops. brenfold reads the text in the character set that its first block shows
// (indexing/file_encoding.h).
bool AppendPreview(const IndexingContext& context, const PageText& page_text,
                   platform::ReadableFile& file, PreviewSink& sink,
                   platform::IoError* error = nullptr);

// Appends the preview of the entry at `path`, which `info` describes, to `sink`: one lookup
// of the entry serves its size and tells whether it can be previewed. False when the file
// could not be opened or read (`error` tells why); an entry that is no file is none.
bool AppendPreviewOf(const IndexingContext& context, const PageText& page_text,
                     platform::EntryProbe& probe, const std::string& path,
                     const std::optional<platform::EntryInfo>& info, PreviewSink& sink,
                     platform::IoError* error = nullptr);

// At most four lines of the file's beginning, each followed by "<br>", as page text; empty
// when nothing is taken and on every failure.
std::string GetPreviewText(const IndexingContext& context, const std::string& path);

}  // namespace brenfold
