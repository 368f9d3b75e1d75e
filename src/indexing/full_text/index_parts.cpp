/*
 * Packs what is kept per document into shards and renders the directory that lists them by hash.
 * Seal hashes the bytes as they stand, so it has to come after the last change to them, and the
 * directory only after every shard is sealed.
 */
#include "indexing/full_text/index_parts.h"

#include "indexing/full_text/index_varint.h"
#include "indexing/full_text/zlib_stream.h"
#include "indexing/sha256.h"

namespace brenfold::full_text {

namespace {

void Seal(Shard& shard) {
  shard.sha256 = Sha256Hex(shard.bytes);
}

void AppendHex(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) {
    // A plain char may be negative from 0x80 on, which would index before the digits.
    const auto value = static_cast<unsigned char>(byte);
    out += "0123456789abcdef"[value >> 4];
    out += "0123456789abcdef"[value & 15];
  }
}

void AppendDocumentLines(std::string& out, char kind, const std::vector<DocumentShard>& shards) {
  for (const DocumentShard& part : shards) {
    out += kind;
    out += '\t';
    out += part.shard.sha256;
    out += '\t';
    out += std::to_string(part.first);
    out += '\t';
    out += std::to_string(part.count);
    out += '\n';
  }
}

}  // namespace

void AppendExcerpt(std::string& excerpts, std::string_view excerpt) {
  AppendVarint(excerpts, excerpt.size());
  excerpts += excerpt;
}

DocumentShard ExcerptShard(std::uint32_t first, std::uint32_t count, std::string_view excerpts) {
  DocumentShard part{{}, first, count};
  part.shard.bytes = ZlibCompress(excerpts);
  Seal(part.shard);
  return part;
}

std::vector<DocumentShard> LengthShards(const std::vector<std::uint32_t>& lengths,
                                        std::size_t limit) {
  std::vector<DocumentShard> shards;
  DocumentShard part;
  for (std::size_t document = 0; document < lengths.size(); ++document) {
    // A varint of 64 bits takes 10 bytes at most. With a limit of 12, a shard of 2 bytes takes
    // another length and one of 3 is closed. Asking for a count above 0 keeps empty shards out.
    if (part.count > 0 && part.shard.bytes.size() + 10 > limit) {
      Seal(part.shard);
      shards.push_back(std::move(part));
      part = DocumentShard{{}, static_cast<std::uint32_t>(document), 0};
    }
    AppendVarint(part.shard.bytes, lengths[document]);
    ++part.count;
  }
  if (part.count > 0) {
    Seal(part.shard);
    shards.push_back(std::move(part));
  }
  return shards;
}

std::string DirectoryText(const IndexDirectory& directory) {
  std::string out = "brenfold-full-text\t1\t" + std::to_string(directory.generation) + '\t' +
                    std::to_string(directory.documents) + '\t' +
                    std::to_string(directory.excerpt_bytes) + '\n';
  for (const Shard& shard : directory.words) {
    out += "W\t";
    out += shard.sha256;
    out += '\t';
    // In hex, no byte of the word can pass for a tab or a line end.
    AppendHex(out, shard.first_word);
    out += '\n';
  }
  AppendDocumentLines(out, 'L', directory.lengths);
  AppendDocumentLines(out, 'E', directory.excerpts);
  return out;
}

}  // namespace brenfold::full_text
