// Build step: turns one picture's PNG file into a C++ source defining its 64,000-byte block.
// The PNG's palette is only a preview for people and is not carried over.
#include <cstdio>
#include <fstream>
#include <string>

#include "pictures/indexed_png.h"
#include "pictures/pictures.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_to_block PICTURE.png BlockName OUT.cpp\n");
    return 2;
  }
  pictures::IndexedImage image;
  if (std::string error = pictures::ReadIndexedPng(argv[1], image); !error.empty()) {
    std::fprintf(stderr, "png_to_block: %s\n", error.c_str());
    return 1;
  }
  if (image.width != 320 || image.height != 200) {
    std::fprintf(stderr, "png_to_block: %s is %d x %d, not 320 x 200\n", argv[1], image.width,
                 image.height);
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << "// Made from " << argv[1] << " by png_to_block; edit the PNG, not this file.\n"
      << "#include \"pictures/pictures.h\"\n\n"
      << "const uint8_t " << argv[2] << "[kPictureBytes] = {\n";
  for (int i = 0; i < kPictureBytes; ++i) {
    out << static_cast<int>(image.pixels[i]) << (i % 32 == 31 ? ",\n" : ",");
  }
  out << "};\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "png_to_block: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
