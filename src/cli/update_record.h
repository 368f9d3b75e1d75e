// brenfold-cli --update's record beside the page (indexing/page_record.h): read before the
// run, written once the page is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "indexing/indexing_context.h"
#include "indexing/page_record.h"
#include "platform/file_system.h"

namespace brenfold::cli {

inline constexpr std::string_view kRecordFileName = "mstext.record";

// The record's path in the output folder.
std::string RecordPath(const IndexingContext& context, const std::string& output_folder);

// What this run's record is made for.
RecordMaking MakingOf(const CommandLine& command, const IndexingContext& context);

// The record for this run, started now: with the earlier run's where it can be used; where
// it cannot, empty, and `why_not` tells why.
std::unique_ptr<PageRecord> StartRecord(const CommandLine& command, const IndexingContext& context,
                                        std::string* why_not);

// Writes the record (whole or not at all) unless it is the one read.
bool SaveRecord(const PageRecord& record, const IndexingContext& context,
                const std::string& output_folder, platform::IoError* error);

}  // namespace brenfold::cli
