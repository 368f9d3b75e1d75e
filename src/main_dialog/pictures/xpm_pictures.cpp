/*
 * Turns the text of an XPM source into palette indices, and these into the bytes of a .bmp or
 * .ico. ParseXpm collects the quoted strings, then reads the header, the colour lines and the
 * pixel rows in that order, since each step needs the counts or keys of the one before. BmpFile
 * and IcoFile each put their own file header before the block that Dib makes, so both share its
 * palette, bottom-up rows and padding.
 */
#include "xpm_pictures.h"

#include <charconv>
#include <map>

namespace brenfold::pictures {

namespace {

// The quoted strings of the C array, in order, comments left aside.
std::vector<std::string_view> QuotedStrings(std::string_view source) {
  std::vector<std::string_view> strings;
  std::size_t pos = 0;
  while (pos < source.size()) {
    // A comment is skipped whole, so a quote inside it starts no string; an unclosed comment ends
    // the scan.
    if (source.compare(pos, 2, "/*") == 0) {
      const std::size_t end = source.find("*/", pos + 2);
      pos = end == std::string_view::npos ? source.size() : end + 2;
    } else if (source[pos] == '"') {
      const std::size_t end = source.find('"', pos + 1);
      if (end == std::string_view::npos) break;
      strings.push_back(source.substr(pos + 1, end - pos - 1));
      pos = end + 1;
    } else {
      ++pos;
    }
  }
  return strings;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (true) {
    pos = text.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) return words;
    // The last word has no blank after it: find_first_of then gives npos, which min cuts to the
    // text's length.
    const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
}

bool ToInt(std::string_view word, int& value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 10);
  // The number must fill the whole word, so "16x" fails. A minus sign passes here, which is why
  // ParseXpm checks for values above zero itself.
  return error == std::errc() && end == word.data() + word.size();
}

// "#RRGGBB" or "None" as a palette index; nothing for other colours.
std::optional<int> PaletteIndex(std::string_view colour) {
  if (colour == "None" || colour == "none") return kTransparent;
  int rgb = 0;
  if (colour.size() != 7 || colour[0] != '#') return std::nullopt;
  const auto [end, error] = std::from_chars(colour.data() + 1, colour.data() + 7, rgb, 16);
  if (error != std::errc() || end != colour.data() + 7) return std::nullopt;
  // The casts keep the low eight bits of each shift: "#BFBFBF" gives 191 three times, which is
  // palette index 7.
  const Rgb wanted{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                   static_cast<std::uint8_t>(rgb)};
  for (std::size_t index = 0; index < kPalette.size(); ++index) {
    if (kPalette[index] == wanted) return static_cast<int>(index);
  }
  return std::nullopt;
}

// Low byte first, as the Windows formats store numbers: 118 goes out as 0x76 0x00.
void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::uint32_t RowBytes(int width, int bits) {
  // Rows are padded to a multiple of four bytes: 18 pixels of 4 bits are 72 bits, (72 + 31) / 32
  // is 3, so the row takes 12 bytes.
  return static_cast<std::uint32_t>((width * bits + 31) / 32 * 4);
}

// BITMAPINFOHEADER, the palette and the 4-bit pixels from the bottom row up; transparent
// pixels take index 0, which the mask covers. `header_height` is twice the height in an
// icon, whose mask follows the colours.
std::string Dib(const Picture& picture, int header_height, std::uint32_t extra_bytes) {
  const std::uint32_t colour_bytes =
      RowBytes(picture.width, 4) * static_cast<std::uint32_t>(picture.height);
  std::string out;
  // The header's own size. The calls from here to the palette lay down its 40 bytes in file order,
  // so none may move or change width.
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  Put32(out, static_cast<std::uint32_t>(header_height));
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits per pixel
  Put32(out, 0);  // BI_RGB
  Put32(out, colour_bytes + extra_bytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 16);  // colours used
  Put32(out, 0);
  for (const Rgb& colour : kPalette) {
    // The file holds a colour as blue, green, red and a zero byte, not in the order of Rgb.
    out.push_back(static_cast<char>(colour.blue));
    out.push_back(static_cast<char>(colour.green));
    out.push_back(static_cast<char>(colour.red));
    out.push_back(0);
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::string row(RowBytes(picture.width, 4), '\0');
    for (int x = 0; x < picture.width; ++x) {
      const int index = picture.At(x, y) == kTransparent ? 0 : picture.At(x, y);
      // Two pixels share a byte, the left one in the high half: indices 7 and 12 make 0x7C. The
      // row starts as zeros, so OR is enough.
      row[static_cast<std::size_t>(x / 2)] |= static_cast<char>(x % 2 == 0 ? index << 4 : index);
    }
    out += row;
  }
  return out;
}

}  // namespace

std::optional<Picture> ParseXpm(std::string_view source, std::string* error) {
  const std::vector<std::string_view> strings = QuotedStrings(source);
  const auto fail = [error](std::string reason) -> std::optional<Picture> {
    *error = std::move(reason);
    return std::nullopt;
  };
  if (strings.empty()) return fail("no XPM strings");
  const std::vector<std::string_view> header = Words(strings[0]);
  Picture picture;
  int colours = 0;
  int chars_per_pixel = 0;
  if (header.size() < 4 || !ToInt(header[0], picture.width) || !ToInt(header[1], picture.height) ||
      !ToInt(header[2], colours) || !ToInt(header[3], chars_per_pixel) || picture.width <= 0 ||
      picture.height <= 0 || colours <= 0 || chars_per_pixel <= 0) {
    return fail("bad XPM header");
  }
  const auto cpp = static_cast<std::size_t>(chars_per_pixel);
  // One header string, the colours and the rows, with nothing left over: 4 colours and 16 rows
  // need 21 strings. The indexing into `strings` below relies on this.
  if (strings.size() != static_cast<std::size_t>(1 + colours + picture.height)) {
    return fail("expected " + std::to_string(colours) + " colours and " +
                std::to_string(picture.height) + " rows");
  }
  // The keys are views into `source`, which outlives this map.
  std::map<std::string_view, int> indices;
  for (int line = 1; line <= colours; ++line) {
    const std::string_view entry = strings[static_cast<std::size_t>(line)];
    if (entry.size() < cpp) return fail("short colour line");
    // The pixel's characters are cut off by length before splitting, because a blank may be one of
    // them.
    const std::vector<std::string_view> words = Words(entry.substr(cpp));
    std::optional<int> index;
    // Looks for a "c" with a word after it; other keys are passed over, and the last "c" on the
    // line decides.
    for (std::size_t word = 0; word + 1 < words.size(); ++word) {
      if (words[word] == "c") index = PaletteIndex(words[word + 1]);
    }
    if (!index) return fail("colour not in the palette: " + std::string(entry));
    indices[entry.substr(0, cpp)] = *index;
  }
  for (int y = 0; y < picture.height; ++y) {
    const std::string_view row = strings[static_cast<std::size_t>(1 + colours + y)];
    if (row.size() != cpp * static_cast<std::size_t>(picture.width)) {
      return fail("row " + std::to_string(y) + " has the wrong width");
    }
    for (int x = 0; x < picture.width; ++x) {
      // With two characters per pixel, x = 3 looks up characters 6 and 7 of the row.
      const auto found = indices.find(row.substr(static_cast<std::size_t>(x) * cpp, cpp));
      if (found == indices.end()) return fail("unknown pixel in row " + std::to_string(y));
      picture.pixels.push_back(found->second);
    }
  }
  return picture;
}

// `width` must not exceed the picture's width: At checks nothing and would read on into the next
// row or past the end.
Picture LeftPart(const Picture& picture, int width) {
  Picture part;
  part.width = width;
  part.height = picture.height;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < width; ++x) part.pixels.push_back(picture.At(x, y));
  }
  return part;
}

std::string BmpFile(const Picture& picture) {
  const std::string dib = Dib(picture, picture.height, 0);
  std::string out = "BM";
  Put32(out, static_cast<std::uint32_t>(14 + dib.size()));
  Put32(out, 0);
  // The file header, the info header and 16 palette entries of 4 bytes: the pixels begin at byte
  // 118.
  Put32(out, 14 + 40 + 16 * 4);  // where the pixels begin
  return out + dib;
}

std::string IcoFile(const Picture& picture) {
  const std::uint32_t mask_row = RowBytes(picture.width, 1);
  const std::uint32_t mask_bytes = mask_row * static_cast<std::uint32_t>(picture.height);
  std::string image = Dib(picture, picture.height * 2, mask_bytes);
  for (int y = picture.height - 1; y >= 0; --y) {
    std::string row(mask_row, '\0');
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) == kTransparent) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. A set bit lets the
        // background through, which works because Dib gave that pixel index 0, black.
        row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      }
    }
    image += row;
  }
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one image
  // The size fields are one byte each, and the format reads 0 as 256.
  out.push_back(static_cast<char>(picture.width >= 256 ? 0 : picture.width));
  out.push_back(static_cast<char>(picture.height >= 256 ? 0 : picture.height));
  out.push_back(16);  // colours
  out.push_back(0);
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits per pixel
  Put32(out, static_cast<std::uint32_t>(image.size()));
  // The image follows the 6-byte directory header and its single 16-byte entry, at byte 22.
  Put32(out, 6 + 16);
  return out + image;
}

}  // namespace brenfold::pictures
