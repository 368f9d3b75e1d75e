/*
 * Turns one EntryRecord at a time into text appended to the caller's string, as a JSON line, a CSV
 * row or a bulk action followed by the same JSON line. AppendListRecord chooses the form; the JSON
 * and CSV writers share the order of kFields and the time formatting of AppendRfc3339. That
 * function splits a count of nanoseconds into day, time of day and fraction, and CivilFromDays
 * makes the date. No state is kept between records, so the caller puts ListHeader's text first
 * itself.
 */
#include "indexing/list_formats.h"

#include <array>
#include <charconv>

#include "indexing/sha256.h"

namespace brenfold {

namespace {

// The columns' order is repeated by hand in AppendCsv's array and in AppendJson's keys; a field
// added or moved here must be changed there too, or the CSV values slip under the wrong headings.
constexpr std::string_view kFields =
    "path,raw,name,folder,size,modified,preview,truncated,encoding";

// Bytes that go into a JSON string as they are: all but '"', '\\' and controls.
constexpr std::array<bool, 256> kJsonPlain = [] {
  std::array<bool, 256> plain{};
  // Bytes from 0x80 up count as plain, which lets the multi-byte characters of UTF-8 through
  // whole.
  for (int byte = 0; byte < 256; ++byte) plain[byte] = byte >= 0x20 && byte != '"' && byte != '\\';
  return plain;
}();

// A JSON string of valid UTF-8; most text goes in unchanged, a run at a time.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t run = pos;
    while (run < text.size() && kJsonPlain[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text, pos, run - pos);
    // The text ended inside a plain run, so there is no byte left to escape.
    if (run == text.size()) break;
    const char c = text[run];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        out.append("\\u00").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
      }
    }
    pos = run + 1;
  }
  out += '"';
}

// A CSV field, quoted where it holds what would end it.
void AppendCsvField(std::string& out, std::string_view text) {
  // An empty text is not quoted either, so in CSV it looks the same as null. A quote inside a
  // quoted field is doubled: a"b becomes "a""b".
  if (text.find_first_of("\",\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The record's values as text, null as none, in the order of kFields.
struct Values {
  std::optional<std::string> size, modified, truncated;
};

// Truncation says something only about a preview, so without one it stays null and not "false".
Values ValuesOf(const EntryRecord& record) {
  Values values;
  if (record.size) values.size = std::to_string(*record.size);
  if (record.modified_ns) values.modified = Rfc3339(*record.modified_ns);
  if (record.preview) values.truncated = record.truncated ? "true" : "false";
  return values;
}

// As ValuesOf, but straight into the line: each JSON line is made once an entry.
void AppendJson(std::string& out, const EntryRecord& record) {
  const auto string_or_null = [&out](const std::optional<std::string>& text) {
    if (text) {
      AppendJsonString(out, *text);
    } else {
      out += "null";
    }
  };
  out += "{\"path\":";
  AppendJsonString(out, record.path);
  out += ",\"raw\":";
  string_or_null(record.raw);
  out += ",\"name\":";
  AppendJsonString(out, record.name);
  out += ",\"folder\":";
  AppendJsonString(out, record.folder);
  out += ",\"size\":";
  if (record.size) {
    // A 64-bit number takes at most 20 characters, sign included, so to_chars has room enough.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, *record.size).ptr;
    out.append(digits, end);
  } else {
    out += "null";
  }
  out += ",\"modified\":";
  // The opening quote goes in before it is known whether there is a time to write; cutting back to
  // this length removes it again so that a bare null can follow.
  const std::size_t before = out.size();
  out += '"';
  if (record.modified_ns && AppendRfc3339(out, *record.modified_ns)) {
    out += '"';
  } else {
    out.resize(before);
    out += "null";
  }
  out += ",\"preview\":";
  // A preview with no lines gives [], which keeps it apart from the null of an entry without a
  // preview.
  if (record.preview) {
    out += '[';
    for (std::size_t i = 0; i < record.preview->size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonString(out, (*record.preview)[i]);
    }
    out += ']';
  } else {
    out += "null";
  }
  out += ",\"truncated\":";
  out += !record.preview ? "null" : record.truncated ? "true" : "false";
  out += ",\"encoding\":";
  string_or_null(record.encoding);
  out += "}\n";
}

void AppendCsv(std::string& out, const EntryRecord& record) {
  const Values values = ValuesOf(record);
  std::string preview;
  if (record.preview) {
    for (std::size_t i = 0; i < record.preview->size(); ++i) {
      // The line feed between two preview lines makes AppendCsvField quote the whole field, so the
      // row holds together.
      if (i > 0) preview += '\n';
      preview += (*record.preview)[i];
    }
  }
  const std::optional<std::string> fields[] = {
      record.path,     record.raw, record.name,      record.folder,   values.size,
      values.modified, preview,    values.truncated, record.encoding,
  };
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    // The comma is written for a null as well, which keeps later values in their columns.
    if (i > 0) out += ',';
    if (fields[i]) AppendCsvField(out, *fields[i]);
  }
  out += "\r\n";
}

// Days since 1970-01-01 as a date of the proleptic Gregorian calendar.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // Counts from 1 March of year 0 instead, so that a leap day falls at the end of its year. Day 0
  // becomes 719468: era 4, day 135080 of it, year 369, day 306 of that year, shifted month 10,
  // which gives 1 January 1970.
  days += 719468;
  // An era is 400 years, or 146097 days. Division truncates toward zero, so a negative count is
  // first moved down to round to the era below: -1 gives era -1, not 0.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
}

}  // namespace

std::string_view ListHeader(ListFormat format) {
  // Static because the returned view points into it and must outlive the call.
  static const std::string kCsvHeader = std::string(kFields) + "\r\n";
  return format == ListFormat::kCsv ? std::string_view(kCsvHeader) : std::string_view();
}

void AppendListRecord(std::string& out, ListFormat format, const EntryRecord& record) {
  switch (format) {
    case ListFormat::kNdjson: AppendJson(out, record); break;
    case ListFormat::kCsv: AppendCsv(out, record); break;
    case ListFormat::kBulk:
      out += "{\"index\":{\"_id\":\"";
      // The id depends on own_path alone, so the same path gets the same id in each run.
      out += Sha256Hex(record.own_path);
      out += "\"}}\n";
      AppendJson(out, record);
      break;
  }
}

bool AppendRfc3339(std::string& out, std::int64_t nanoseconds_since_1970) {
  constexpr std::int64_t kPerSecond = 1000000000;
  std::int64_t seconds = nanoseconds_since_1970 / kPerSecond;
  std::int64_t fraction = nanoseconds_since_1970 % kPerSecond;
  // Division truncates toward zero, so times before 1970 need a borrow here and again for the
  // days: -1 ns becomes second -1 with fraction 999999999, then day -1 at 23:59:59.
  if (fraction < 0) {
    fraction += kPerSecond;
    --seconds;
  }
  std::int64_t days = seconds / 86400;
  std::int64_t of_day = seconds % 86400;
  if (of_day < 0) {
    of_day += 86400;
    --days;
  }
  std::int64_t year;
  unsigned month;
  unsigned day;
  CivilFromDays(days, year, month, day);
  // Checked before the first append, so a false leaves `out` as it was.
  if (year < 0 || year > 9999) return false;
  // Digits by hand: snprintf would cost more than the rest of a record.
  const auto digits = [&out](std::int64_t value, int count) {
    char text[20];
    // Filled from the right, which pads with zeros: 7 in two digits is "07".
    for (int i = count - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
    out.append(text, static_cast<std::size_t>(count));
  };
  digits(year, 4);
  out += '-';
  digits(month, 2);
  out += '-';
  digits(day, 2);
  out += 'T';
  digits(of_day / 3600, 2);
  out += ':';
  digits(of_day / 60 % 60, 2);
  out += ':';
  digits(of_day % 60, 2);
  if (fraction != 0) {
    out += '.';
    int count = 9;
    // Drops groups of three zeros: 500000000 becomes 500 with count 3, written ".500", and 120000
    // becomes ".000120". The loop ends only because the fraction is not zero.
    for (; fraction % 1000 == 0; fraction /= 1000) count -= 3;
    digits(fraction, count);
  }
  out += 'Z';
  return true;
}

std::optional<std::string> Rfc3339(std::int64_t nanoseconds_since_1970) {
  std::string out;
  if (!AppendRfc3339(out, nanoseconds_since_1970)) return std::nullopt;
  return out;
}

}  // namespace brenfold
