#pragma once
// Lines of text set with FreeType, without anti-aliasing: every pixel is ink or not.
#include <string>
#include <string_view>

#include "tools/picturemaker/canvas.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace picturemaker {

class Typeface {
 public:
  // pixel_height is the em size for scalable fonts and the strike height for bitmap fonts.
  // Throws std::runtime_error if the font cannot be loaded at that size.
  Typeface(const std::string& path, int pixel_height);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // The line cropped to its ink. tracking adds that many pixels between letters; kerning from
  // the font applies on top. baseline_from_top, if given, receives the baseline's row in the mask.
  Mask Line(std::string_view text, int tracking = 0, int* baseline_from_top = nullptr) const;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Fonts that Debian packages (fonts-dejavu-core, xfonts-terminus).
inline constexpr const char* kBoldSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kBoldSansCondensed =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
std::string TerminusBold(int pixel_height);  // the bitmap Terminus, Latin-1 encoding

}  // namespace picturemaker
