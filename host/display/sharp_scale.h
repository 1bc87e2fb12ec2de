#pragma once
// The 320 x 200 frame at 4:3, letterboxed in black, and sharp, the same as the GPU renderer's two
// steps (a whole-number nearest-neighbour prescale, then bilinear to the box) done in one: the
// window's picture where the only renderer is a software one, and a video's at sizes that are not
// whole blocks.
#include <array>
#include <cstdint>
#include <vector>

#include "host/display/changed_rows.h"
#include "host/display/geometry.h"

namespace host {

// The sharp scale's first step: each pixel copied this many whole times across and down, as
// many as fit the letterbox, at least once. Bilinear filtering then takes it to the box.
struct Prescale {
  int across = 0, down = 0;
  bool operator==(const Prescale&) const = default;
};
Prescale PrescaleFor(const Box& box);

class SharpScaler {
 public:
  // Draws `frame` (320 x 200 ARGB, row after row) into `out`, out_w x out_h pixels with rows
  // `pitch` bytes apart, black outside the letterbox.
  void Draw(const uint32_t* frame, void* out, int out_w, int out_h, int pitch);

  // Like Draw, but where `out` still holds the previous Draw or Update at this size, redraws only
  // the rows of the box that read a `changed` source row and returns the areas redrawn; otherwise
  // draws it all and returns the whole output.
  const std::vector<Box>& Update(const uint32_t* frame, const SourceRows& changed, void* out,
                                 int out_w, int out_h, int pitch);

  // How many whole columns each pixel makes at this output size (2, 3 or 4, the box 640, 960
  // or 1280 wide), or 0 when the columns mix pixels.
  int CopiesAt(int out_w, int out_h);
  // Where CopiesAt is not 0: the box's rows at the source's width (320 pixels each, row 0 the
  // box's top) into `out`, rows `pitch` bytes apart, each column to be repeated CopiesAt times
  // by whoever shows it; with `all` unset only the rows that read a `changed` source row. Returns
  // the rows redrawn, as areas of that narrow picture.
  const std::vector<Box>& DrawNarrow(const uint32_t* frame, const SourceRows& changed, bool all,
                                     void* out, int out_w, int out_h, int pitch);

 private:
  // Where each output column or row of the box reads: two source pixels and the second's weight
  // out of 256.
  struct Tap {
    int first, second, weight;
  };
  void Plan(int out_w, int out_h);
  // Source row y widened to the box.
  const uint32_t* Wide(const uint32_t* frame, int y);
  void DrawBoxRow(const uint32_t* frame, int y, uint32_t* row);  // y counts from the box's top

  int out_w_ = 0, out_h_ = 0;
  Box box_{};
  std::vector<Tap> columns_, rows_;
  bool whole_columns_ = false;  // no column mixes two pixels
  int copies_ = 0;              // when every pixel makes this many whole columns
  std::vector<uint32_t> wide_;  // two source rows widened to the box, an even and an odd one
  std::array<int, 2> wide_rows_{-1, -1};  // which rows they are, -1 for none
  std::vector<Box> areas_;
};

}  // namespace host
