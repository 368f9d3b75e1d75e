/*
 * Turns the counts of a scan or a page into one-line progress texts, keeping no state between
 * calls.
 */
#include "indexing/progress.h"

namespace brenfold {

std::string ScanProgressText(std::size_t folders_scanned, std::size_t entries_found) {
  return std::to_string(folders_scanned) + " folders scanned, " + std::to_string(entries_found) +
         " entries found";
}

std::string PageProgressText(std::size_t entries_written, std::size_t entries_total) {
  // Nothing is divided, so a total of zero is fine: "0 of 0 entries".
  return "writing the page: " + std::to_string(entries_written) + " of " +
         std::to_string(entries_total) + " entries";
}

}  // namespace brenfold
