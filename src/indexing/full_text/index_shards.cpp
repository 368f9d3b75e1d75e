/*
 * Cuts the stream of sorted word lists into shards of limited size, and wraps a shard as a script.
 * Add keeps a record whole where it fits, and otherwise closes the shard and splits the list
 * between documents. The last shard reaches the sink only through Finish.
 */
#include "indexing/full_text/index_shards.h"

#include "indexing/full_text/index_varint.h"
#include "indexing/sha256.h"

namespace brenfold::full_text {

namespace {

// What a record's numbers take at most: the word's length, the count and the postings' length.
constexpr std::size_t kRecordNumbers = 3 * 10;

constexpr std::string_view kScriptStart = "brenfoldFullText(\"";
constexpr std::string_view kScriptEnd = "\");\n";

void AppendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    const auto c = static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[a >> 2];
    out += kDigits[((a & 3) << 4) | (b >> 4)];
    out += kDigits[((b & 15) << 2) | (c >> 6)];
    out += kDigits[c & 63];
  }
  // One byte left over gives two digits and "==" ("M" becomes "TQ=="), two give three digits and
  // "=".
  if (i < bytes.size()) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    out += kDigits[a >> 2];
    out += kDigits[((a & 3) << 4) | (b >> 4)];
    out += i + 1 < bytes.size() ? kDigits[(b & 15) << 2] : '=';
    out += '=';
  }
}

// The end of the posting that starts at `pos`, or npos where the list is cut short.
std::size_t PostingEnd(std::string_view postings, std::size_t pos) {
  std::uint64_t value = 0;
  std::uint64_t count = 0;
  if (!ReadVarint(postings, pos, value) || !ReadVarint(postings, pos, count)) {
    return std::string_view::npos;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!ReadVarint(postings, pos, value)) return std::string_view::npos;
  }
  return pos;
}

}  // namespace

std::size_t ShardDataLimit() {
  // Four digits carry three bytes. Dividing first rounds down to whole groups: room for 1003
  // characters gives 750 bytes, which take 1000.
  return (kShardFileBytes - kScriptStart.size() - kScriptEnd.size()) / 4 * 3;
}

bool ShardWriter::Record(std::string_view word, std::string_view postings,
                         std::uint32_t documents) {
  if (shard_.bytes.empty()) shard_.first_word = word;
  AppendVarint(shard_.bytes, word.size());
  shard_.bytes += word;
  AppendVarint(shard_.bytes, documents);
  AppendVarint(shard_.bytes, postings.size());
  shard_.bytes += postings;
  return true;
}

bool ShardWriter::Close() {
  // An empty shard never reaches the sink, so closing twice does no harm.
  if (shard_.bytes.empty()) return true;
  shard_.sha256 = Sha256Hex(shard_.bytes);
  ok_ = ok_ && sink_(shard_);
  shard_ = Shard();
  return ok_;
}

bool ShardWriter::Add(std::string_view word, std::string_view postings, std::uint32_t documents) {
  const std::size_t overhead = kRecordNumbers + word.size();
  if (shard_.bytes.size() + overhead + postings.size() <= limit_) {
    return Record(word, postings, documents);
  }
  // A list that fits a fresh shard also comes this way and makes a single piece there.
  if (!Close()) return false;
  // Pieces of whole documents, as many as each shard holds; each piece's first document
  // counted from 0 again.
  std::uint64_t document = 0;
  bool first = true;
  std::string piece;
  for (std::size_t pos = 0; pos < postings.size();) {
    piece.clear();
    std::uint32_t count = 0;
    while (pos < postings.size()) {
      std::size_t at = pos;
      std::uint64_t gap = 0;
      ReadVarint(postings, at, gap);
      const std::size_t end = PostingEnd(postings, pos);
      if (end == std::string_view::npos) return false;
      // `first` holds for the whole list, `count` for the piece. Documents 3, 7 and 12 are stored
      // as 3, 3, 4; if 12 starts a new piece it is written as 12, not 4.
      const std::uint64_t this_document = first ? gap : document + gap + 1;
      std::string head;
      AppendVarint(head, count == 0 ? this_document : this_document - document - 1);
      const std::size_t size = head.size() + (end - at);
      // A piece's first document is taken whatever its size, so the loop always advances. The
      // break leaves `pos` and `document` unchanged, and the next piece reads this posting again.
      if (count > 0 && overhead + piece.size() + size > limit_) break;
      piece += head;
      piece.append(postings.substr(at, end - at));
      document = this_document;
      first = false;
      ++count;
      pos = end;
    }
    Record(word, piece, count);
    // The last piece's shard stays open for the words that follow.
    if (pos < postings.size() && !Close()) return false;
  }
  return ok_;
}

bool ShardWriter::Finish() {
  return Close();
}

std::string ShardFileName(const Shard& shard) {
  return shard.sha256.substr(0, 32) + ".js";
}

std::string ShardScript(const Shard& shard) {
  std::string script(kScriptStart);
  // The 8 covers a last padded group of four and the four characters of the ending.
  script.reserve(kScriptStart.size() + shard.bytes.size() / 3 * 4 + 8);
  AppendBase64(script, shard.bytes);
  script += kScriptEnd;
  return script;
}

}  // namespace brenfold::full_text
