/*
 * Turns the previews of a page run into bytes and reads an earlier run's bytes back, so that an
 * unchanged file's preview can be used again. Load, where there is a record, comes first: its
 * entries are views into the loaded bytes. Start then sizes the slots of the new record. For each
 * entry, Find looks for an earlier preview with the same path, identity, size and times, and Keep
 * puts the found or newly made one in its slot. Bytes writes the slots in the layout Load reads,
 * and Unchanged compares them with what was loaded.
 */
#include "indexing/page_record.h"

#include <cstring>
#include <utility>

namespace brenfold {

namespace {

constexpr std::string_view kMagic = "brenfold page record\n";
// Changes whenever what is written changes.
constexpr std::uint32_t kVersion = 1;
// What each kept entry takes at least: its numbers and the lengths of its texts.
constexpr std::size_t kLeastEntryBytes = 9 * 8;

// Damage, not malice, is what it tells: a word at a time, so that reading the record costs
// little beside the page.
std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ bytes.size();
  std::size_t pos = 0;
  for (; pos + 8 <= bytes.size(); pos += 8) {
    std::uint64_t word;
    // Copied rather than cast, since the checked bytes follow a 21-byte magic and need not be
    // aligned.
    std::memcpy(&word, bytes.data() + pos, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 29;
  }
  for (; pos < bytes.size(); ++pos) {
    hash = (hash ^ static_cast<unsigned char>(bytes[pos])) * 0xC4CEB9FE1A85EC53u;
  }
  return hash ^ (hash >> 32);
}

void PutNumber(std::string& out, std::uint64_t value) {
  char bytes[8];
  // Low byte first whatever the machine: 258 becomes 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  out.append(bytes, 8);
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size());
  out += text;
}

// Reads what PutNumber and PutText wrote; false past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Number(std::uint64_t& value) {
    if (bytes_.size() - pos_ < 8) return false;
    value = 0;
    for (int i = 0; i < 8; ++i) {
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    }
    pos_ += 8;
    return true;
  }
  bool Signed(std::int64_t& value) {
    std::uint64_t raw;
    if (!Number(raw)) return false;
    value = static_cast<std::int64_t>(raw);
    return true;
  }
  bool Text(std::string_view& text) {
    std::uint64_t size;
    // The size comes from the record, so it is compared with the bytes left; adding it to pos_
    // could wrap around.
    if (!Number(size) || bytes_.size() - pos_ < size) return false;
    text = bytes_.substr(pos_, size);
    pos_ += size;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Find and Keep dereference these optionals only after this check; without all of them a file
// cannot be told from a changed one.
bool Known(const platform::EntryInfo& info) {
  return info.kind == platform::EntryKind::kFile && info.modified_ns && info.changed_ns &&
         info.identity;
}

}  // namespace

PageRecord::PageRecord(RecordMaking making, std::int64_t started_ns)
    : making_(std::move(making)), trusted_before_ns_(started_ns - kTimestampMarginNs) {}

bool PageRecord::Load(std::string bytes, std::string* why_not) {
  const auto fail = [&](const char* reason) {
    *why_not = reason;
    // Entries already read are dropped with the bytes they point into, so Find answers none after
    // a failed load.
    earlier_.clear();
    earlier_at_.clear();
    loaded_.clear();
    return false;
  };
  // The bytes must be in their final place before any view of them is made.
  loaded_ = std::move(bytes);
  const std::string_view all = loaded_;
  if (!all.starts_with(kMagic)) return fail("it is no record of brenfold-cli's");
  const std::string_view rest = all.substr(kMagic.size());
  // The least there can be is 8 bytes of version and 8 of checksum, so neither read below can
  // fail.
  if (rest.size() < 16) return fail("it is damaged");
  // The version comes first: another version may check itself otherwise.
  Reader in(rest.substr(0, rest.size() - 8));
  std::uint64_t version = 0;
  in.Number(version);
  if (version != kVersion) {
    return fail(version < kVersion ? "it was made by an older version of the record"
                                   : "it was made by a newer version of the record");
  }
  Reader trailer(rest.substr(rest.size() - 8));
  std::uint64_t checksum = 0;
  trailer.Number(checksum);
  if (Checksum(rest.substr(0, rest.size() - 8)) != checksum) return fail("it is damaged");
  std::string_view program, options, locale, output;
  std::uint64_t entries = 0, count = 0;
  // The counts are checked before they size anything: a kept entry takes at least 72 bytes, so 720
  // bytes cannot hold 11. The UINT32_MAX bound lets a place plus one fit in earlier_at_.
  if (!in.Text(program) || !in.Text(options) || !in.Text(locale) || !in.Text(output) ||
      !in.Number(entries) || !in.Number(count) || count > entries || entries > UINT32_MAX ||
      count > rest.size() / kLeastEntryBytes) {
    return fail("it is damaged");
  }
  if (program != making_.program) {
    return fail("it was made by another version of the program or its libraries");
  }
  if (options != making_.options) return fail("it was made with other options");
  if (locale != making_.locale) return fail("it was made in another locale");
  if (output != making_.output_folder) return fail("it was made for an output folder elsewhere");
  earlier_.resize(count);
  earlier_at_.assign(entries, 0);
  for (std::uint64_t i = 0; i < count; ++i) {
    Kept& kept = earlier_[i];
    std::uint64_t index = 0;
    // A place already filled means the same index came twice, which Bytes never writes.
    if (!in.Number(index) || index >= entries || earlier_at_[index] != 0 || !in.Text(kept.path) ||
        !in.Number(kept.identity.device) || !in.Number(kept.identity.inode) ||
        !in.Number(kept.size) || !in.Signed(kept.modified_ns) || !in.Signed(kept.changed_ns) ||
        !in.Text(kept.charset) || !in.Text(kept.text)) {
      return fail("it is damaged");
    }
    kept.index = index;
    // If the first kept entry has index 5, earlier_at_[5] becomes 1, leaving 0 to mean none.
    earlier_at_[index] = static_cast<std::uint32_t>(i + 1);
  }
  if (!in.AtEnd()) return fail("it is damaged");
  return true;
}

// Must run before Keep or Forget, which index the slots unchecked. The slots must not be resized
// while in use: moving a short owned string would leave its views dangling.
void PageRecord::Start(std::size_t entries) {
  made_.clear();
  made_.resize(entries);
}

const PageRecord::Kept* PageRecord::Find(std::size_t index, std::string_view path,
                                         const platform::EntryInfo& info) const {
  if (!Known(info) || earlier_.empty()) return nullptr;
  const Kept* kept = nullptr;
  // Most entries are where they were; the others are looked up by their path.
  if (index < earlier_at_.size() && earlier_at_[index] != 0 &&
      earlier_[earlier_at_[index] - 1].path == path) {
    kept = &earlier_[earlier_at_[index] - 1];
  } else {
    // A file added near the top shifts the later ones, so their index no longer matches. The first
    // thread to miss builds the map, the others wait; earlier_ must not change afterwards, as the
    // map points into it.
    std::call_once(by_path_made_, [this] {
      by_path_.reserve(earlier_.size());
      for (const Kept& each : earlier_) by_path_.emplace(each.path, &each);
    });
    const auto found = by_path_.find(path);
    if (found == by_path_.end()) return nullptr;
    kept = found->second;
  }
  const bool same = kept->identity == *info.identity && kept->size == info.size &&
                    kept->modified_ns == *info.modified_ns && kept->changed_ns == *info.changed_ns;
  return same ? kept : nullptr;
}

void PageRecord::Keep(std::size_t index, std::string_view path, const platform::EntryInfo& info,
                      std::string_view charset, std::string_view text) {
  Made& made = made_[index];
  // Cleared first, so that an entry made again keeps nothing old if its file is now too recent.
  made.kept.reset();
  made.owned.clear();
  // For a run started at 10 s the limit is 8 s: a file changed at exactly 8 s is not kept.
  if (!Known(info) || *info.modified_ns >= trusted_before_ns_ ||
      *info.changed_ns >= trusted_before_ns_) {
    return;
  }
  Kept kept{index,   path, *info.identity, info.size, *info.modified_ns, *info.changed_ns,
            charset, text};
  // What points into the earlier record stays there; anything else is copied, and the
  // views are made once the copy no longer moves.
  const std::string_view loaded = loaded_;
  const auto in_loaded = [&](std::string_view part) {
    return !loaded.empty() && part.data() >= loaded.data() &&
           part.data() + part.size() <= loaded.data() + loaded.size();
  };
  // One part outside the loaded bytes is enough to copy all three, which then lie end to end in
  // `owned`.
  if (!(in_loaded(path) && in_loaded(charset) && in_loaded(text))) {
    made.owned.reserve(path.size() + charset.size() + text.size());
    made.owned.append(path).append(charset).append(text);
    const std::string_view owned = made.owned;
    kept.path = owned.substr(0, path.size());
    kept.charset = owned.substr(path.size(), charset.size());
    kept.text = owned.substr(path.size() + charset.size());
  }
  made.kept = kept;
}

std::string PageRecord::Bytes() const {
  std::string body;
  PutNumber(body, kVersion);
  PutText(body, making_.program);
  PutText(body, making_.options);
  PutText(body, making_.locale);
  PutText(body, making_.output_folder);
  // All entries are counted here, kept or not, then the kept ones: three entries with one unread
  // give 3 and 2. The order of every write must match the reads in Load.
  PutNumber(body, made_.size());
  std::size_t count = 0;
  for (const Made& made : made_) count += made.kept ? 1 : 0;
  PutNumber(body, count);
  for (const Made& made : made_) {
    if (!made.kept) continue;
    const Kept& kept = *made.kept;
    PutNumber(body, kept.index);
    PutText(body, kept.path);
    PutNumber(body, kept.identity.device);
    PutNumber(body, kept.identity.inode);
    PutNumber(body, kept.size);
    PutNumber(body, static_cast<std::uint64_t>(kept.modified_ns));
    PutNumber(body, static_cast<std::uint64_t>(kept.changed_ns));
    PutText(body, kept.charset);
    PutText(body, kept.text);
  }
  // The magic stays outside the checksum; Load compares it on its own.
  std::string bytes(kMagic);
  bytes += body;
  PutNumber(bytes, Checksum(body));  // of the version too
  return bytes;
}

bool PageRecord::Unchanged() const {
  if (made_.size() != earlier_at_.size()) return false;
  std::size_t position = 0;
  for (const Made& made : made_) {
    if (!made.kept) continue;
    if (position == earlier_.size()) return false;
    const Kept& now = *made.kept;
    const Kept& then = earlier_[position++];
    // Addresses are compared, not contents: a preview reused from the record still points into the
    // loaded bytes, while a copied one does not and counts as new even if equal.
    if (now.index != then.index || now.path.data() != then.path.data() ||
        now.text.data() != then.text.data() || now.identity != then.identity ||
        now.size != then.size || now.modified_ns != then.modified_ns ||
        now.changed_ns != then.changed_ns) {
      return false;
    }
  }
  // Earlier entries left over mean that a file once kept no longer is.
  return position == earlier_.size();
}

}  // namespace brenfold
