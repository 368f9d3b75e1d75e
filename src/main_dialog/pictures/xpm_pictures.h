// The program's pictures are drawn once, as XPM sources with the 16-colour palette; this
// turns them into the Windows resources' .bmp and .ico at build time, with no toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenfold::pictures {

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard 16-colour palette, except that its two greys are 191 and 127.
inline constexpr std::array<Rgb, 16> kPalette{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {191, 191, 191},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

inline constexpr int kTransparent = -1;

// Row by row from the top, each pixel a palette index or kTransparent.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// An XPM image whose colours all are palette colours or None; nothing, with the reason in
// `error`, for anything else.
std::optional<Picture> ParseXpm(std::string_view source, std::string* error);

// The left `width` columns.
Picture LeftPart(const Picture& picture, int width);

// A 4-bit bitmap file with the palette; it has no transparent pixels.
std::string BmpFile(const Picture& picture);
// An icon file of one 4-bit image with the palette and a transparency mask.
std::string IcoFile(const Picture& picture);

}  // namespace brenfold::pictures
