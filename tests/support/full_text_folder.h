// A reader of a full-text index as the page reads it: the directory block of mstext.htm and
// the shard files it names in mstext.files/, each checked against its digest, decoded,
// and queried for a word, a prefix or a phrase; for the tests of what the writer made.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/full_text/index_postings.h"
#include "indexing/full_text/index_varint.h"
#include "indexing/full_text/words.h"
#include "indexing/sha256.h"
#include "support/shard_records.h"
#include "support/temp_dir.h"

namespace brenfold::test_support {

// Loads a written index fully into memory and checks its format on the way, so that tests can
// query plain maps. The constructor does all the reading: the directory's first line gives the
// totals, and each further line names one shard, which is fetched, checked against its digest,
// decoded and added to the postings, the lengths or the excerpts by its kind. The query methods
// then only search `postings`, whose ordered keys the prefix search relies on. A broken format
// shows as GoogleTest failures in the running test, and what was read before a fatal one stays in
// the members.
class FullTextFolder {
 public:
  // Reads the page in `output` and every shard it names; failures are the test's.
  explicit FullTextFolder(const testing::TempDir& dir, std::string_view output = "out") {
    // The work is in a method of its own because ASSERT_* returns from the function it stands in,
    // which GoogleTest allows only where that function returns void, so not in a constructor. The
    // object is built even when Read() gives up early.
    Read(dir, std::string(output));
  }

  // The documents that hold the word (folded as a query is).
  std::set<std::uint32_t> Word(std::string_view word) const {
    std::set<std::uint32_t> found;
    // The match is byte for byte; nothing here folds the word, so the caller passes it as the
    // index stores it.
    const auto list = postings.find(std::string(word));
    if (list != postings.end()) {
      for (const auto& posting : list->second) found.insert(posting.document);
    }
    return found;
  }
  std::set<std::uint32_t> Prefix(std::string_view prefix) const {
    std::set<std::uint32_t> found;
    // Keys are in byte order, so the words with one prefix stand together, starting at
    // lower_bound(): for `ab` the loop takes `ab` and `abc` and stops at `b`. An empty prefix
    // matches every word.
    for (auto it = postings.lower_bound(std::string(prefix));
         it != postings.end() && it->first.starts_with(prefix); ++it) {
      for (const auto& posting : it->second) found.insert(posting.document);
    }
    return found;
  }
  // The documents where the words of `text` stand one after another.
  std::set<std::uint32_t> Phrase(std::string_view text) const {
    const std::vector<std::string> words = full_text::WordsOf(text);
    // Holds the places where the phrase may still begin, narrowed by each word in turn. With the
    // first word at 3 and 7 and the second at 4, it goes from {3, 7} to {3}, since 4 - 1 = 3 is a
    // start and nothing supports 7. Text without words leaves it empty, and so finds no document.
    std::map<std::uint32_t, std::set<std::uint32_t>> starts;  // document: places
    for (std::size_t i = 0; i < words.size(); ++i) {
      std::map<std::uint32_t, std::set<std::uint32_t>> next;
      const auto list = postings.find(words[i]);
      if (list == postings.end()) return {};
      for (const auto& posting : list->second) {
        for (const std::uint32_t place : posting.places) {
          // The test `place >= i` keeps the unsigned subtraction from wrapping round when a word
          // stands too early in the document to be the phrase's i-th.
          if (i == 0 || (place >= i && starts[posting.document].count(place - i))) {
            next[posting.document].insert(i == 0 ? place : place - i);
          }
        }
      }
      starts = std::move(next);
    }
    std::set<std::uint32_t> found;
    for (const auto& [document, places] : starts) {
      if (!places.empty()) found.insert(document);
    }
    return found;
  }
  // The document's words by place, as the postings have them.
  std::vector<std::string> WordsAt(std::uint32_t document) const {
    std::map<std::uint32_t, std::string> by_place;
    for (const auto& [word, list] : postings) {
      for (const auto& posting : list) {
        if (posting.document != document) continue;
        for (const std::uint32_t place : posting.places) by_place[place] = word;
      }
    }
    std::vector<std::string> words;
    for (const auto& [place, word] : by_place) {
      // Places must run 0, 1, 2 and so on without a gap: the count of words so far is the place
      // expected next.
      EXPECT_EQ(place, words.size()) << "a place without a word in document " << document;
      words.push_back(word);
    }
    return words;
  }
  // Throws std::out_of_range for a document number without an excerpt.
  const std::string& Excerpt(std::uint32_t document) const { return excerpts_.at(document); }
  const std::string& page() const { return page_; }

  std::vector<std::string> lines;
  std::uint64_t generation = 0;
  std::uint32_t documents = 0;
  std::size_t excerpt_bytes = 0;
  // One length for each document, indexed by document number, as the L shards list them.
  std::vector<std::uint32_t> lengths;
  // A word whose postings are spread over several W shards has them joined here, in the order of
  // the shards.
  std::map<std::string, std::vector<full_text::Posting>> postings;
  std::set<std::string> files;  // the shard files the page names

 private:
  void Read(const testing::TempDir& dir, const std::string& out) {
    page_ = testing::ReadFile(dir / (out + "/mstext.htm"));
    constexpr std::string_view kOpening = "<script type=\"text/plain\" id=\"full-text\">";
    const std::size_t start = page_.find(kOpening);
    if (start == std::string::npos) {
      ADD_FAILURE() << "no directory block in the page";
      return;
    }
    const std::size_t end = page_.find("</script>", start);
    for (std::string_view rest =
             std::string_view(page_).substr(start + kOpening.size(), end - start - kOpening.size());
         !rest.empty();) {
      const std::size_t line_end = rest.find('\n');
      std::string line(rest.substr(0, line_end));
      rest.remove_prefix(line_end == std::string_view::npos ? rest.size() : line_end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> head = Fields(lines[0]);
    ASSERT_EQ(head.size(), 5u);
    EXPECT_EQ(head[0], "brenfold-full-text");
    EXPECT_EQ(head[1], "1");
    generation = std::stoull(head[2]);
    documents = std::stoul(head[3]);
    excerpt_bytes = std::stoul(head[4]);
    lengths.clear();
    // Starts at the lowest rank, so the first shard may be of any kind. The ranks W 0, L 1 and E 2
    // may not fall from line to line: W, W, L, E passes, while W after L fails.
    char kind_before = 'W';
    std::string first_word_before;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> fields = Fields(lines[i]);
      ASSERT_GE(fields.size(), 3u) << lines[i];
      const char kind = fields[0][0];
      EXPECT_LE(kind_before == 'W'   ? 0
                : kind_before == 'L' ? 1
                                     : 2,
                kind == 'W'   ? 0
                : kind == 'L' ? 1
                              : 2)
          << "kinds in order";
      kind_before = kind;
      const std::string data = ShardData(dir, out, fields[1]);
      // The file's name is the first 32 of the digest's 64 hex digits, the same cut that
      // ShardData() makes to open it.
      files.insert(fields[1].substr(0, 32) + ".js");
      if (kind == 'W') {
        // Comparing the hex forms gives the byte order of the words, as `0` to `f` ascend in ASCII
        // and each byte takes two digits. Equal neighbours pass, so one word may open two shards
        // in a row.
        EXPECT_LE(first_word_before, fields[2]) << "W shards in order of their first words";
        first_word_before = fields[2];
        std::vector<full_text::Shard> shard(1);
        shard[0].bytes = data;
        const auto records = ShardRecords(data);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(Hex(records[0].word), fields[2]);
        for (auto& [word, list] : ShardLists(shard)) {
          auto& all = postings[word];
          all.insert(all.end(), list.begin(), list.end());
        }
      } else {
        ASSERT_EQ(fields.size(), 4u);
        const std::uint32_t first = std::stoul(fields[2]);
        const std::uint32_t count = std::stoul(fields[3]);
        // Only E shards are compressed, inside the data that the digest covers.
        std::string content = kind == 'E' ? Inflate(data) : data;
        std::vector<std::string>& into = kind == 'E' ? excerpts_ : lengths_text_;
        // Each shard must start where the one before it of its kind ended: after one with first 0
        // and count 3, the next has first 3.
        EXPECT_EQ(into.size(), first) << "shards cover the documents one after another";
        std::size_t pos = 0;
        for (std::uint32_t n = 0; n < count; ++n) {
          std::uint64_t value = 0;
          // In an E shard the number is the byte count of the excerpt that follows it; in an L
          // shard it is the document's length itself, with nothing after it.
          ASSERT_TRUE(full_text::ReadVarint(content, pos, value));
          if (kind == 'E') {
            into.push_back(content.substr(pos, value));
            pos += value;
          } else {
            // An empty entry for each length keeps this vector's size in step, so that the check
            // of `first` above works for both kinds.
            into.push_back({});
            lengths.push_back(static_cast<std::uint32_t>(value));
          }
        }
        // The records must use up the shard exactly, with no bytes left over.
        EXPECT_EQ(pos, content.size());
      }
    }
    EXPECT_EQ(lengths.size(), documents);
    EXPECT_EQ(excerpts_.size(), documents);
  }

  // Empty fields are kept, so an empty line gives one empty field and a tab at the end adds one.
  static std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
      const std::size_t tab = line.find('\t');
      fields.emplace_back(line.substr(0, tab));
      if (tab == std::string_view::npos) return fields;
      line.remove_prefix(tab + 1);
    }
  }
  static std::string Hex(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
      // Without the cast, a byte from 0x80 up could be negative as a char and index before the
      // digits. 0xC3 gives `c3`.
      out += "0123456789abcdef"[static_cast<unsigned char>(c) >> 4];
      out += "0123456789abcdef"[static_cast<unsigned char>(c) & 15];
    }
    return out;
  }
  static std::string Base64Decode(std::string_view text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
      int digit = -1;
      if (c >= 'A' && c <= 'Z') digit = c - 'A';
      if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
      if (c >= '0' && c <= '9') digit = c - '0' + 52;
      if (c == '+') digit = 62;
      if (c == '/') digit = 63;
      if (digit < 0) continue;  // '=' ends it
      value = (value << 6) | static_cast<unsigned>(digit);
      bits += 6;
      // Each digit adds six bits, and the top eight go out once there are that many. For `QQ==`
      // the two digits of 16 make 1040 in 12 bits; 1040 >> 4 is 65, an `A`, and the four bits left
      // over are dropped.
      if (bits >= 8) {
        bits -= 8;
        out += static_cast<char>((value >> bits) & 0xFF);
      }
    }
    return out;
  }
  static std::string Inflate(const std::string& data) {
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    std::string out;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    // Each round yields up to 64 KiB. Input that is cut short makes inflate() return Z_BUF_ERROR
    // once it can get no further, which ends the loop and fails the check for Z_STREAM_END; bytes
    // after the stream's end show in `avail_in`.
    while (result == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      result = inflate(&stream, Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream.avail_out);
    }
    EXPECT_EQ(result, Z_STREAM_END) << "one whole zlib stream";
    EXPECT_EQ(stream.avail_in, 0u);
    inflateEnd(&stream);
    return out;
  }
  // A shard's data, its file's text and its digest checked.
  static std::string ShardData(const testing::TempDir& dir, const std::string& out,
                               const std::string& sha256) {
    EXPECT_EQ(sha256.size(), 64u);
    const std::string text =
        testing::ReadFile(dir / (out + "/mstext.files/" + sha256.substr(0, 32) + ".js"));
    EXPECT_LE(text.size(), std::size_t{8} << 20);
    constexpr std::string_view kStart = "brenfoldFullText(\"";
    constexpr std::string_view kEnd = "\");\n";
    EXPECT_TRUE(text.starts_with(kStart) && text.ends_with(kEnd)) << sha256;
    // EXPECT_TRUE does not stop the function, so a text too short for both wrappers has to leave
    // here, or the length below would wrap round to a huge value.
    if (text.size() < kStart.size() + kEnd.size()) return {};
    const std::string data = Base64Decode(
        std::string_view(text).substr(kStart.size(), text.size() - kStart.size() - kEnd.size()));
    // The digest is that of the decoded bytes, not of the script text around them.
    EXPECT_EQ(Sha256Hex(data), sha256);
    return data;
  }

  std::string page_;
  std::vector<std::string> excerpts_;
  std::vector<std::string> lengths_text_;
};

}  // namespace brenfold::test_support
