// xpm-pictures SOURCE.xpm OUTPUT.bmp|OUTPUT.ico [WIDTH]
// Writes the picture as a Windows bitmap or icon; WIDTH keeps only that many columns from
// the left (the folder glyph's normal half).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "xpm_pictures.h"

// Returns 64 for a wrong command line and 1 when reading, parsing or writing fails. The output is
// opened only after the other checks have passed.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: xpm-pictures SOURCE.xpm OUTPUT.bmp|OUTPUT.ico [WIDTH]\n";
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream source;
  source << in.rdbuf();
  // Still set from a failed open. An empty file gets past this and is refused by ParseXpm.
  if (!in) {
    std::cerr << "xpm-pictures: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string error;
  std::optional<brenfold::pictures::Picture> picture =
      brenfold::pictures::ParseXpm(source.str(), &error);
  if (!picture) {
    std::cerr << "xpm-pictures: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  if (argc == 4) {
    const int width = std::atoi(argv[3]);
    // atoi gives 0 for a word that is no number, so that is refused here too; the upper bound is
    // what LeftPart relies on.
    if (width <= 0 || width > picture->width) {
      std::cerr << "xpm-pictures: bad width " << argv[3] << "\n";
      return 64;
    }
    picture = brenfold::pictures::LeftPart(*picture, width);
  }
  const std::string output = argv[2];
  std::string bytes;
  if (output.ends_with(".ico")) {
    bytes = brenfold::pictures::IcoFile(*picture);
  } else if (output.ends_with(".bmp")) {
    // Dib would turn a transparent pixel into black without a word. After the cut, only the
    // columns that are kept count.
    for (const int pixel : picture->pixels) {
      if (pixel == brenfold::pictures::kTransparent) {
        std::cerr << "xpm-pictures: a bitmap holds no transparent pixel\n";
        return 1;
      }
    }
    bytes = brenfold::pictures::BmpFile(*picture);
  } else {
    std::cerr << "xpm-pictures: the output must end in .bmp or .ico\n";
    return 64;
  }
  std::ofstream out(output, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last bytes, so a write that fails only then is still seen below.
  out.close();
  if (!out) {
    std::cerr << "xpm-pictures: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
