// The lists' formats (brenfold-cli --list): each record as a JSON object on one line
// (ndjson), as a row of RFC 4180 CSV under a header row, or as the bulk APIs of OpenSearch
// and Elasticsearch take it: an index action with the record's id, then its JSON line. A
// value that is not known or does not apply is null (an empty CSV field).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "indexing/entry_record.h"

namespace brenfold {

enum class ListFormat { kNdjson, kCsv, kBulk };

// What a list starts with: the CSV's header row, nothing for the others.
std::string_view ListHeader(ListFormat format);

// Appends one record's text in `format`, its line end included.
void AppendListRecord(std::string& out, ListFormat format, const EntryRecord& record);

// The time in RFC 3339, UTC ("2024-05-06T07:08:09.5Z"), its fraction of a second in as
// many groups of three digits as it needs; nothing outside the years 0 to 9999.
std::optional<std::string> Rfc3339(std::int64_t nanoseconds_since_1970);
// The same appended to `out`; false, appending nothing, outside those years.
bool AppendRfc3339(std::string& out, std::int64_t nanoseconds_since_1970);

}  // namespace brenfold
