#include "tools/picturemaker/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace picturemaker {
namespace {

// Whether pixel (x, y) of a rendered glyph bitmap is ink; grey bitmaps are cut at half.
bool GlyphInk(const FT_Bitmap& bitmap, int x, int y) {
  const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return row[x] >= 128;
}

}  // namespace

std::string TerminusBold(int pixel_height) {
  return "/usr/share/fonts/X11/misc/ter-u" + std::to_string(pixel_height) + "b_iso-8859-1.pcf.gz";
}

Typeface::Typeface(const std::string& path, int pixel_height) {
  if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
    FT_Done_FreeType(library_);
    throw std::runtime_error("cannot load font " + path);
  }
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixel_height)) != 0) {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
    throw std::runtime_error("font " + path + " has no size " + std::to_string(pixel_height));
  }
}

Typeface::~Typeface() {
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

Mask Typeface::Line(std::string_view text, int tracking, int* baseline_from_top) const {
  // First pass into a generous scratch area with the baseline at a fixed row, then crop.
  struct Dot {
    int x, y;
  };
  std::vector<Dot> dots;
  int pen = 0;
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    const FT_UInt glyph = FT_Get_Char_Index(face_, c);
    if (previous != 0 && FT_HAS_KERNING(face_)) {
      FT_Vector kern;
      if (FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0) {
        pen += static_cast<int>(kern.x >> 6);
      }
    }
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      throw std::runtime_error(std::string("cannot render character ") + static_cast<char>(c));
    }
    const FT_GlyphSlot slot = face_->glyph;
    for (unsigned y = 0; y < slot->bitmap.rows; ++y) {
      for (unsigned x = 0; x < slot->bitmap.width; ++x) {
        if (GlyphInk(slot->bitmap, static_cast<int>(x), static_cast<int>(y))) {
          dots.push_back({pen + slot->bitmap_left + static_cast<int>(x),
                          static_cast<int>(y) - slot->bitmap_top});
        }
      }
    }
    pen += static_cast<int>(slot->advance.x >> 6) + tracking;
    previous = glyph;
  }
  Mask mask;
  if (dots.empty()) return mask;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const Dot& d : dots) {
    left = std::min(left, d.x);
    right = std::max(right, d.x);
    top = std::min(top, d.y);
    bottom = std::max(bottom, d.y);
  }
  mask.width = right - left + 1;
  mask.height = bottom - top + 1;
  mask.ink.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  for (const Dot& d : dots) mask.ink[(d.y - top) * mask.width + (d.x - left)] = 1;
  if (baseline_from_top) *baseline_from_top = -top;
  return mask;
}

}  // namespace picturemaker
