#include "tools/picturemaker/glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <stdexcept>

namespace picturemaker {
namespace {

constexpr int kCurvePieces = 12;

struct Decomposer {
  std::vector<std::vector<Point>> contours;
  Point pen{0, 0};
  double offset = 0;

  Point At(const FT_Vector* v) const {
    return {static_cast<double>(v->x) + offset, static_cast<double>(v->y)};
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->pen = d->At(to);
  d->contours.push_back({d->pen});
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->pen = d->At(to);
  d->contours.back().push_back(d->pen);
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  const Point a = d->pen, c = d->At(control), b = d->At(to);
  for (int i = 1; i <= kCurvePieces; ++i) {
    const double t = static_cast<double>(i) / kCurvePieces, u = 1 - t;
    d->contours.back().push_back(
        {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y});
  }
  d->pen = b;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  const Point a = d->pen, p = d->At(c1), q = d->At(c2), b = d->At(to);
  for (int i = 1; i <= kCurvePieces; ++i) {
    const double t = static_cast<double>(i) / kCurvePieces, u = 1 - t;
    d->contours.back().push_back(
        {u * u * u * a.x + 3 * u * u * t * p.x + 3 * u * t * t * q.x + t * t * t * b.x,
         u * u * u * a.y + 3 * u * u * t * p.y + 3 * u * t * t * q.y + t * t * t * b.y});
  }
  d->pen = b;
  return 0;
}

double SignedArea(const std::vector<Point>& points) {
  double area = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % points.size()];
    area += p.x * q.y - q.x * p.y;
  }
  return area / 2;
}

}  // namespace

std::vector<Contour> WordContours(const std::string& font_path, std::string_view word,
                                  double tracking) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(library, font_path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    throw std::runtime_error("cannot load font " + font_path);
  }
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  std::vector<Contour> result;
  double pen = 0;
  FT_UInt previous = 0;
  for (size_t letter = 0; letter < word.size(); ++letter) {
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(word[letter]));
    if (previous != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern) == 0) {
        pen += static_cast<double>(kern.x);
      }
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) {
      throw std::runtime_error("cannot load a letter of " + std::string(word));
    }
    Decomposer d;
    d.offset = pen;
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
    // The largest contour of a letter is its outer edge; contours turning the other way are holes.
    double largest = 0;
    for (const auto& c : d.contours) {
      if (std::abs(SignedArea(c)) > std::abs(largest)) largest = SignedArea(c);
    }
    for (auto& c : d.contours) {
      const bool hole = (SignedArea(c) > 0) != (largest > 0);
      result.push_back({static_cast<int>(letter), hole, std::move(c)});
    }
    pen += static_cast<double>(face->glyph->advance.x) + tracking;
    previous = glyph;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return result;
}

}  // namespace picturemaker
