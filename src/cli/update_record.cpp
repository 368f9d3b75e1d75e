/*
 * Reads and writes the record an update run takes over from an earlier one, a file in the output
 * folder. StartRecord first describes how this run makes its page (versions, options, character
 * set and locale, output folder), then hands PageRecord the earlier file's bytes to load.
 * SaveRecord is called once the page is written. A record that cannot be read does not end the
 * run; the reason is passed back instead.
 */
#include "cli/update_record.h"

#include <chrono>
#include <optional>

#include "cli/version.h"
#include "indexing/text_rules.h"
#include "platform/system_locale.h"

namespace brenfold::cli {

namespace {

// Each part with its length, so that no two sets of options read the same.
void AppendPart(std::string& out, std::string_view part) {
  // "ab" and "c" give "2:ab1:c", "a" and "bc" give "1:a2:bc"; simply joined, both would be "abc".
  // An empty part still shows, as "0:".
  out += std::to_string(part.size());
  out += ':';
  out += part;
}

// Resolving lets a relative and an absolute spelling of one folder give the same text.
std::string ResolvedOrGiven(platform::FileSystem& file_system, const std::string& folder) {
  const std::optional<platform::ResolvedFolder> resolved = file_system.ResolveFolder(folder);
  return resolved ? resolved->path : folder;
}

// What shapes the page, and the text folder it was made of.
std::string OptionsOf(const CommandLine& command, const IndexingContext& context) {
  std::string options;
  AppendPart(options, command.legacy ? "legacy" : "brenfold");
  // Full text wins over searchable, the same order in which Run() picks the page's form.
  AppendPart(options, command.full_text    ? "full-text"
                      : command.searchable ? "searchable"
                                           : "classic");
  // An empty link base gives "base " and no link base gives an empty part, so the two stay apart.
  AppendPart(options, command.link_base ? "base " + *command.link_base : "");
  // Patterns are taken in the order given, so the same ones in another order read as other
  // options.
  for (const ExcludeSource& source : command.excludes) {
    AppendPart(options, (source.from_file ? "exclude-from " : "exclude ") + source.text);
  }
  AppendPart(options, ResolvedOrGiven(context.file_system, command.text_folder));
  return options;
}

// The whole file, or nothing: `absent` tells whether there was none.
std::optional<std::string> ReadWhole(platform::FileSystem& file_system, const std::string& path,
                                     bool& absent) {
  const std::unique_ptr<platform::EntryProbe> probe = file_system.StartProbe();
  platform::IoError error;
  const std::optional<platform::EntryInfo> info = probe->Stat(path, &error);
  // A folder under the record's name leaves `absent` false, and StartRecord then reports that it
  // cannot be read.
  absent = !info && error.kind == platform::IoError::Kind::kAbsent;
  if (!info || info->kind != platform::EntryKind::kFile) return std::nullopt;
  const std::unique_ptr<platform::ReadableFile> file = probe->OpenKnownRegularFile(path);
  if (!file) return std::nullopt;
  // The size is only a first guess; the end is where Read() gives 0, so a file that has since
  // grown or shrunk is still read to its end.
  std::string bytes(info->size, '\0');
  std::size_t filled = 0;
  for (;;) {
    // A full buffer grows before the next read, since asking for 0 bytes would look like the end.
    // A file of 1000 bytes fills the buffer, which grows to 66536; the next read gives 0 and the
    // bytes are cut back to 1000.
    if (filled == bytes.size()) bytes.resize(bytes.size() + 64 * 1024);
    const std::optional<std::size_t> read =
        file->Read(bytes.data() + filled, bytes.size() - filled);
    // What was read so far is dropped, so half a record never reaches Load().
    if (!read) return std::nullopt;
    if (*read == 0) break;
    filled += *read;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::string RecordPath(const IndexingContext& context, const std::string& output_folder) {
  return WithTrailingSeparator(context.path_rules, output_folder).append(kRecordFileName);
}

RecordMaking MakingOf(const CommandLine& command, const IndexingContext& context) {
  const platform::SystemLocale locale = platform::ReadSystemLocale();
  return {
      std::string(kVersion) + ", " + kLibraryVersions,
      OptionsOf(command, context),
      std::string(context.code_page.iana_name()) + ", " + locale.collation_locale,
      ResolvedOrGiven(context.file_system, command.output_folder),
  };
}

// The result is never null: without a usable earlier file the caller still has a record for this
// run, and `why_not` holds the reason.
std::unique_ptr<PageRecord> StartRecord(const CommandLine& command, const IndexingContext& context,
                                        std::string* why_not) {
  RecordMaking making = MakingOf(command, context);
  // Taken before anything is looked at: a file written after it is never taken as kept.
  const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  auto record = std::make_unique<PageRecord>(std::move(making), started.count());
  bool absent = false;
  std::optional<std::string> bytes =
      ReadWhole(context.file_system, RecordPath(context, command.output_folder), absent);
  if (!bytes) {
    *why_not = absent ? "there is none" : "it cannot be read";
  } else {
    record->Load(std::move(*bytes), why_not);
  }
  return record;
}

bool SaveRecord(const PageRecord& record, const IndexingContext& context,
                const std::string& output_folder, platform::IoError* error) {
  if (record.Unchanged()) return true;
  const std::unique_ptr<platform::ReplacementFile> file =
      context.file_system.StartReplacement(RecordPath(context, output_folder), error);
  if (!file) return false;
  const std::string bytes = record.Bytes();
  // Commit() is reached only after Write() succeeds, so a partly written file does not replace the
  // earlier record.
  return file->Write(bytes.data(), bytes.size(), error) && file->Commit(error);
}

}  // namespace brenfold::cli
