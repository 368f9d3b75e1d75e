/*
 * Builds the wording for a run's progress and its gaps, as plain string joining without state.
 */
#include "indexing/progress.h"

namespace brenfold {

std::string ScanProgressText(std::size_t folders_scanned, std::size_t entries_found) {
  return std::to_string(folders_scanned) + " folders scanned, " + std::to_string(entries_found) +
         " entries found";
}

std::string PageProgressText(std::size_t entries_written, std::size_t entries_total) {
  return "writing the page: " + std::to_string(entries_written) + " of " +
         std::to_string(entries_total) + " entries";
}

std::string_view GapWords(bool listing) {
  // Both literals end in a space, so a path can follow directly, and the view never dangles.
  return listing ? "cannot list " : "cannot read ";
}

std::string GapText(bool listing, std::string_view path, std::string_view reason) {
  // The path's bytes go in unconverted: "a" not listed for "denied" gives "cannot list a: denied".
  return std::string(GapWords(listing)).append(path).append(": ").append(reason);
}

}  // namespace brenfold
