// What the full-text readers' tests compare: the words of their text (runs of ASCII letters
// and digits and of any non-ASCII bytes), and the text read from a document fed in pieces
// of a given size.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/full_text/html_document_text.h"
#include "indexing/full_text/mht_text.h"

namespace brenfold::testing {

inline std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (byte >= '0' && byte <= '9') ||
        ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

inline std::string JoinedWords(std::string_view text) {
  std::string joined;
  for (const std::string& word : WordsOf(text)) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

// The text a reader gives and the longest piece its sink was handed at once.
struct ReadText {
  std::string text;
  std::size_t longest_piece = 0;
};

template <typename Reader, typename... Args>
ReadText ReadInPieces(std::string_view document, std::size_t piece, Args&&... args) {
  ReadText read;
  Reader reader(
      [&read](std::string_view text) {
        read.text += text;
        read.longest_piece = std::max(read.longest_piece, text.size());
      },
      std::forward<Args>(args)...);
  for (std::size_t pos = 0; pos < document.size(); pos += piece) {
    reader.Feed(document.substr(pos, piece));
  }
  reader.Finish();
  return read;
}

inline std::string HtmlText(std::string_view document, std::size_t piece = 1 << 16,
                            std::string transport = {}, std::string guess = "UTF-8") {
  return ReadInPieces<full_text::HtmlDocumentText>(document, piece, std::move(transport),
                                                   std::move(guess))
      .text;
}

inline std::string MhtText(std::string_view document, std::size_t piece = 1 << 16,
                           std::string guess = "UTF-8") {
  return ReadInPieces<full_text::MhtText>(document, piece, std::move(guess)).text;
}

}  // namespace brenfold::testing
