// How fast the full-text readers get the text out of HTML documents and MIME web archives,
// on a corpus this program makes the same way every time, how fast that text becomes words
// and the index's postings and shards, and how much memory a 1 GiB line takes. Usage:
// bench-full-text [MEGABYTES]   (100 by default)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "indexing/full_text/html_document_text.h"
#include "indexing/full_text/html_text.h"
#include "indexing/full_text/index_builder.h"
#include "indexing/full_text/mht_text.h"

namespace {

using brenfold::full_text::HtmlDocumentText;
using brenfold::full_text::HtmlTextExtractor;
using brenfold::full_text::IndexBuilder;
using brenfold::full_text::MhtText;

// The timed loops hand documents to the readers in pieces of this size, so a reader must carry its
// state from one Feed to the next; a document of 100,000 bytes goes in as 65,536 and then 34,464.
constexpr std::size_t kPiece = 64 * 1024;

// Makes the documents from one random generator with a fixed seed, so each run draws the same
// sequence. The constructor fills the vocabulary first; Document() then builds on Paragraph(), and
// that on Word(). One draw more or fewer anywhere shifts all that follow, and figures from before
// and after such a change are no longer about the same corpus.
struct Corpus {
  std::vector<std::string> words;  // Zipf-distributed picks come from the front
  std::mt19937 random{20270102};

  Corpus() {
    const char* const kana[] = {"の", "に", "は", "を", "た", "が", "で", "て", "と", "し",
                                "日", "本", "語", "文", "書", "会", "議", "金", "曜", "移"};
    for (int i = 0; i < 50000; ++i) {
      std::string word;
      // One word in ten is Japanese, 5,000 of the 50,000, and word 0, the one picked most often,
      // is among them. Words are 2 to 9 characters long, and a Japanese one takes three UTF-8
      // bytes for each.
      const bool japanese = i % 10 == 0;
      const int length = 2 + static_cast<int>(random() % 8);
      for (int j = 0; j < length; ++j) {
        // The 20 must stay the number of entries in kana.
        word +=
            japanese ? kana[random() % 20] : std::string(1, static_cast<char>('a' + random() % 26));
      }
      words.push_back(word);
    }
  }

  const std::string& Word() {
    // Roughly Zipf: the index's logarithm is uniform.
    const double u = std::uniform_real_distribution<double>(0, std::log(words.size()))(random);
    // exp(u) runs from 1 up to the vocabulary's size, so taking 1 off gives a valid index from 0.
    // Index 0 is picked when u is below ln 2: 0.69 of 10.82, about 6% of the picks. An empty
    // vocabulary would break this.
    return words[static_cast<std::size_t>(std::exp(u)) - 1];
  }

  std::string Paragraph(std::size_t words_in) {
    std::string text;
    for (std::size_t i = 0; i < words_in; ++i) {
      if (i > 0) text += ' ';
      // Four of the 40 values give markup, so about 90% of the words are plain; the others make
      // the readers handle tags, attributes and character references in the middle of text.
      const unsigned roll = random() % 40;
      if (roll == 0) {
        text += "<b>" + Word() + "</b>";
      } else if (roll == 1) {
        text += "<a href=\"https://example.org/" + Word() + ".htm\" title=\"" + Word() + "\">" +
                Word() + "</a>";
      } else if (roll == 2) {
        text += Word() + "&amp;" + Word();
      } else if (roll == 3) {
        text += "&eacute;&#x263A;";
      } else {
        text += Word();
      }
    }
    return text;
  }

  std::string Document() {
    // The style and script hold '>', '<', '&&' and a quoted '<p>', which are not markup there: a
    // reader has to know both elements to find where the body's text starts.
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Paragraph(5) +
        "</title>\n<style>body { font: 12px sans-serif } p.x > a:hover { color: #123 }</style>\n"
        "<script>var data = [1, 2, 3]; if (a < b && c) { document.write('<p>x</p>'); }"
        "</script></head>\n<body>\n";
    const std::size_t paragraphs = 10 + random() % 30;
    for (std::size_t i = 0; i < paragraphs; ++i) {
      // With at least 10 paragraphs, each document has a comment (first at i = 3) and a table
      // (first at i = 4).
      if (i % 7 == 3) html += "<!-- " + Paragraph(8) + " -->\n";
      if (i % 9 == 4) {
        html +=
            "<table><tr><td>" + Paragraph(3) + "</td><td>" + Paragraph(3) + "</td></tr></table>\n";
      }
      html += "<p class=\"x\">" + Paragraph(20 + random() % 60) + "</p>\n";
    }
    return html + "</body></html>\n";
  }
};

// Encodes as a MIME quoted-printable body: "é" becomes "=C3=A9", and '=' itself "=3D". Line ends
// become CRLF and start the column count again.
std::string QuotedPrintable(const std::string& bytes) {
  std::string out;
  std::size_t column = 0;
  // Unsigned, so that bytes from 0x80 up compare as such and print as two hex digits; hex has room
  // for just those, the '=' and the terminator.
  for (unsigned char c : bytes) {
    std::string piece;
    if (c == '\n') {
      out += "\r\n";
      column = 0;
      continue;
    }
    if (c == '=' || c >= 0x80) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", c);
      piece = hex;
    } else {
      piece = std::string(1, static_cast<char>(c));
    }
    // A line holds at most 75 characters plus the '=' of the soft break, the 76 that MIME allows.
    // The test comes before the piece is added, so an escape is never split: at column 73, "=C3"
    // would make 76 and goes to the next line.
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

// This is the highest value since the process started and it never falls. A difference of two
// calls therefore shows only growth beyond every earlier peak, and 0 when the work fitted below
// it.
long MaxRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs read over each document and adds up what it returns, which is printed as the text in
// millions: bytes for most callers, words for the word splitter. Speed is reckoned from total, the
// size of the input.
template <typename Read>
void Time(const char* what, const std::vector<std::string>& documents, std::size_t total,
          Read read) {
  std::size_t text = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& document : documents) text += read(document);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-38s %8.1f MB in %6.3f s: %7.1f MB/s (text %.1f MB), one thread\n", what,
              total / 1e6, seconds, total / 1e6 / seconds, text / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  Corpus corpus;
  std::vector<std::string> documents;
  std::size_t total = 0;
  // Stops at the first document that reaches the size asked for, so the corpus is a little larger.
  while (total < megabytes * 1000000) {
    documents.push_back(corpus.Document());
    total += documents.back().size();
  }
  std::printf("corpus: %zu HTML documents, %.1f MB\n", documents.size(), total / 1e6);

  Time("HTML tokenizer (UTF-8 in)", documents, total, [](const std::string& document) {
    std::size_t size = 0;
    HtmlTextExtractor extractor([&size](std::string_view text) { size += text.size(); });
    for (std::size_t pos = 0; pos < document.size(); pos += kPiece) {
      extractor.Feed(std::string_view(document).substr(pos, kPiece));
    }
    extractor.Finish();
    return size;
  });
  Time("HTML document (charset, UTF-8 check)", documents, total, [](const std::string& document) {
    std::size_t size = 0;
    HtmlDocumentText reader([&size](std::string_view text) { size += text.size(); }, "", "");
    for (std::size_t pos = 0; pos < document.size(); pos += kPiece) {
      reader.Feed(std::string_view(document).substr(pos, kPiece));
    }
    reader.Finish();
    return size;
  });

  // The documents' text, then its words, then the index made of them.
  std::vector<std::string> texts;
  std::size_t text_total = 0;
  for (const std::string& document : documents) {
    std::string text;
    HtmlTextExtractor extractor([&text](std::string_view piece) { text += piece; });
    // This pass is not timed, so the whole document goes in at once.
    extractor.Feed(document);
    extractor.Finish();
    text_total += text.size();
    texts.push_back(std::move(text));
  }
  Time("words of the text ('text': words)", texts, text_total, [](const std::string& text) {
    std::size_t words = 0;
    brenfold::full_text::WordSplitter splitter(
        [&words](std::string_view, std::uint32_t) { ++words; });
    for (std::size_t pos = 0; pos < text.size(); pos += kPiece) {
      splitter.Feed(std::string_view(text).substr(pos, kPiece));
    }
    splitter.Finish();
    return words;
  });
  // The same texts are indexed under a bound of 1024 MiB and then of 64 MiB.
  for (const std::size_t bound : {std::size_t{1} << 30, std::size_t{64} << 20}) {
    const long before = MaxRssKib();
    const auto start = std::chrono::steady_clock::now();
    IndexBuilder builder(bound);
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
      builder.BeginDocument(i);
      builder.Text(texts[i]);
      builder.EndDocument();
    }
    std::size_t shards = 0;
    std::size_t bytes = 0;
    builder.Finish(brenfold::full_text::ShardDataLimit(),
                   [&](const brenfold::full_text::Shard& shard) {
                     // Shards are only counted here and not kept, so they add nothing to the
                     // memory measured.
                     ++shards;
                     bytes += shard.bytes.size();
                     return true;
                   });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "index of the text, bound %4zu MiB   %8.1f MB in %6.3f s: %7.1f MB/s, one thread; "
        "%zu shards, %.1f MB of postings (%.2f of the text), peak memory grew by %ld KiB\n",
        bound >> 20, text_total / 1e6, seconds, text_total / 1e6 / seconds, shards, bytes / 1e6,
        static_cast<double>(bytes) / text_total, MaxRssKib() - before);
  }

  std::vector<std::string> archives;
  std::size_t archive_total = 0;
  for (std::size_t i = 0; i < documents.size(); i += 5) {
    // In the body the declared boundary gets two more hyphens in front, and two behind at the end.
    // Quoted-printable text cannot hold it by chance, since "=_" never occurs there.
    archives.push_back(
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_Part_1\"\r\n\r\n"
        "------=_Part_1\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
        QuotedPrintable(documents[i]) + "\r\n------=_Part_1--\r\n");
    archive_total += archives.back().size();
  }
  Time("MHT (quoted-printable HTML)", archives, archive_total, [](const std::string& archive) {
    std::size_t size = 0;
    MhtText reader([&size](std::string_view text) { size += text.size(); }, "");
    for (std::size_t pos = 0; pos < archive.size(); pos += kPiece) {
      reader.Feed(std::string_view(archive).substr(pos, kPiece));
    }
    reader.Finish();
    return size;
  });

  // 1 GiB in one line of text, in one attribute and in one base64 line: the memory the
  // process holds grows by no more than a few pieces.
  const std::string piece(1 << 20, 'w');
  // 'd' is a base64 digit and the length is a multiple of four, so each piece decodes to 786,432
  // whole bytes.
  const std::string base64_piece(1 << 20, 'd');
  for (const char* kind : {"text line", "attribute", "base64 line"}) {
    const long before = MaxRssKib();
    std::size_t size = 0;
    // Counts the text without keeping it; a stored copy would hide how much the reader itself
    // holds.
    const auto sink = [&size](std::string_view text) { size += text.size(); };
    const auto start = std::chrono::steady_clock::now();
    if (std::string_view(kind) == "base64 line") {
      MhtText reader(sink, "");
      reader.Feed("Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n");
      for (int i = 0; i < 1024; ++i) reader.Feed(base64_piece);
      reader.Finish();
    } else {
      HtmlDocumentText reader(sink, "", "UTF-8");
      // The quote is never closed, so Finish() comes while the reader is still inside the
      // attribute.
      reader.Feed(std::string_view(kind) == "attribute" ? "<p title=\"" : "<p>");
      for (int i = 0; i < 1024; ++i) reader.Feed(piece);
      reader.Finish();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("1 GiB %-12s %6.2f s, text %zu bytes, peak memory grew by %ld KiB\n", kind, seconds,
                size, MaxRssKib() - before);
  }
}
