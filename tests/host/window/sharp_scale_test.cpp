// The window's CPU picture: 4:3 in the middle, black bars around, and the same picture as the
// renderer's whole-number nearest prescale followed by a bilinear stretch.
#include "host/window/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kW = 320, kH = 200;

std::vector<uint32_t> Pattern() {
  std::vector<uint32_t> frame(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t v = static_cast<uint32_t>((x * 37 + y * 91) & 0xFF);
      frame[y * kW + x] = 0xFF000000u | v << 16 | (255 - v) << 8 | static_cast<uint32_t>(y);
    }
  }
  return frame;
}

// One channel of the renderer's picture at output pixel (x, y) of the box, worked out in doubles.
double Reference(const std::vector<uint32_t>& frame, host::Box box, int x, int y, int shift) {
  const int a = std::max(1, box.w / kW), b = std::max(1, box.h / kH);
  const double u = std::clamp((x + 0.5) * kW * a / box.w - 0.5, 0.0, kW * a - 1.0);
  const double v = std::clamp((y + 0.5) * kH * b / box.h - 0.5, 0.0, kH * b - 1.0);
  const int u0 = static_cast<int>(u), v0 = static_cast<int>(v);
  const int u1 = std::min(u0 + 1, kW * a - 1), v1 = std::min(v0 + 1, kH * b - 1);
  auto at = [&](int pu, int pv) {
    return static_cast<double>((frame[(pv / b) * kW + pu / a] >> shift) & 0xFF);
  };
  const double fu = u - u0, fv = v - v0;
  return (at(u0, v0) * (1 - fu) + at(u1, v0) * fu) * (1 - fv) +
         (at(u0, v1) * (1 - fu) + at(u1, v1) * fu) * fv;
}

void ExpectLikeRenderer(int out_w, int out_h) {
  const std::vector<uint32_t> frame = Pattern();
  std::vector<uint32_t> out(static_cast<size_t>(out_w) * out_h, 0x12345678u);
  host::SharpScaler scaler;
  scaler.Draw(frame.data(), out.data(), out_w, out_h, out_w * 4);
  const host::Box box = host::Letterbox(out_w, out_h);
  EXPECT_LE(std::abs(box.w * 3 - box.h * 4), 4);
  int wrong = 0;
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      const uint32_t p = out[static_cast<size_t>(y) * out_w + x];
      const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      if (!inside) {
        wrong += p != 0xFF000000u;
        continue;
      }
      for (int shift : {0, 8, 16}) {
        const double want = Reference(frame, box, x - box.x, y - box.y, shift);
        wrong += std::abs(static_cast<double>((p >> shift) & 0xFF) - want) > 3.0;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << out_w << " x " << out_h;
}

TEST(SharpScale, DefaultWindowIsTheRenderersPicture) {
  ExpectLikeRenderer(960, 720);
}
TEST(SharpScale, WideWindowHasBarsLeftAndRight) {
  ExpectLikeRenderer(1280, 720);
}
TEST(SharpScale, TallWindowHasBarsAboveAndBelow) {
  ExpectLikeRenderer(800, 900);
}
TEST(SharpScale, FullHdScreen) {
  ExpectLikeRenderer(1920, 1080);
}
TEST(SharpScale, WindowSmallerThanTheFrame) {
  ExpectLikeRenderer(200, 150);
}

TEST(SharpScale, OnePixelStaysAWholeBlockAcross) {
  std::vector<uint32_t> frame(kW * kH, 0xFF000000u);
  frame[10 * kW + 10] = 0xFFFFFFFFu;
  std::vector<uint32_t> out(960 * 720);
  host::SharpScaler scaler;
  scaler.Draw(frame.data(), out.data(), 960, 720, 960 * 4);
  // Three whole columns wide, nothing blurred beside them; at least two full rows of its 3.6.
  int full_rows = 0;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 960; ++x) {
      if (x < 30 || x > 32) {
        EXPECT_EQ(out[y * 960 + x], 0xFF000000u) << x << ", " << y;
      }
    }
    full_rows += out[y * 960 + 31] == 0xFFFFFFFFu;
  }
  EXPECT_GE(full_rows, 2);
}

// Where the output's rows start on a 16-byte boundary, whole columns are spread straight from the
// frame; elsewhere the rows are widened first. Both give the same picture, to the bit.
TEST(SharpScale, ThePictureDoesNotDependOnWhereTheSurfaceLies) {
  const std::vector<uint32_t> frame = Pattern();
  for (auto [w, h] : {std::pair{640, 480}, {960, 720}, {1280, 960}, {1280, 720}}) {
    const size_t pixels = static_cast<size_t>(w) * h;
    std::vector<uint32_t> aligned(pixels), shifted(pixels + 1);
    host::SharpScaler first, second;
    first.Draw(frame.data(), aligned.data(), w, h, w * 4);
    second.Draw(frame.data(), shifted.data() + 1, w, h, w * 4);
    EXPECT_TRUE(std::equal(aligned.begin(), aligned.end(), shifted.begin() + 1)) << w << " x " << h;
  }
}

// `before` with the `changed` rows given other colours.
std::vector<uint32_t> WithRowsChanged(const std::vector<uint32_t>& before,
                                      const host::SourceRows& changed) {
  std::vector<uint32_t> after = before;
  for (int y = 0; y < kH; ++y) {
    if (!changed[static_cast<size_t>(y)]) continue;
    for (int x = 0; x < kW; ++x) after[y * kW + x] ^= 0x00A5C35Au + static_cast<uint32_t>(x);
  }
  return after;
}

bool Inside(const std::vector<host::Box>& areas, int x, int y) {
  return std::any_of(areas.begin(), areas.end(), [&](const host::Box& a) {
    return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
  });
}

// Redrawing only the changed rows over the previous picture gives the full picture of the new
// frame, pixel for pixel, and every pixel that changed lies in an area handed to the display.
void ExpectUpdateLikeDraw(int out_w, int out_h, const host::SourceRows& changed) {
  const std::vector<uint32_t> before = Pattern();
  const std::vector<uint32_t> after = WithRowsChanged(before, changed);
  const size_t pixels = static_cast<size_t>(out_w) * out_h;
  std::vector<uint32_t> out(pixels), previous;
  host::SharpScaler scaler;
  scaler.Draw(before.data(), out.data(), out_w, out_h, out_w * 4);
  previous = out;
  const std::vector<host::Box> areas =
      scaler.Update(after.data(), changed, out.data(), out_w, out_h, out_w * 4);
  std::vector<uint32_t> want(pixels);
  host::SharpScaler fresh;
  fresh.Draw(after.data(), want.data(), out_w, out_h, out_w * 4);
  int wrong = 0, outside = 0;
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      const size_t i = static_cast<size_t>(y) * out_w + x;
      wrong += out[i] != want[i];
      outside += want[i] != previous[i] && !Inside(areas, x, y);
    }
  }
  EXPECT_EQ(wrong, 0) << out_w << " x " << out_h;
  EXPECT_EQ(outside, 0) << out_w << " x " << out_h;
}

host::SourceRows EvenRows() {
  host::SourceRows rows;
  for (int y = 0; y < kH; y += 2) rows.set(static_cast<size_t>(y));
  return rows;
}

TEST(SharpScale, RedrawingTheLatticesRowsIsTheFullPicture) {
  for (auto [w, h] : {std::pair{960, 720},
                      {640, 480},
                      {1280, 960},
                      {1280, 720},
                      {800, 900},
                      {1920, 1080},
                      {1000, 700},
                      {200, 150}}) {
    ExpectUpdateLikeDraw(w, h, EvenRows());
    ExpectUpdateLikeDraw(w, h, ~EvenRows());
  }
}

TEST(SharpScale, RedrawingTheFirstAndLastRowsIsTheFullPicture) {
  host::SourceRows rows;
  rows.set(0);
  rows.set(kH - 1);
  for (auto [w, h] : {std::pair{960, 720}, {1000, 700}, {200, 150}}) {
    ExpectUpdateLikeDraw(w, h, rows);
  }
}

TEST(SharpScale, NothingChangedRedrawsNothing) {
  const std::vector<uint32_t> frame = Pattern();
  std::vector<uint32_t> out(960 * 720);
  host::SharpScaler scaler;
  scaler.Draw(frame.data(), out.data(), 960, 720, 960 * 4);
  EXPECT_TRUE(
      scaler.Update(frame.data(), host::SourceRows(), out.data(), 960, 720, 960 * 4).empty());
}

TEST(SharpScale, UpdateAtANewSizeDrawsItAll) {
  const std::vector<uint32_t> frame = Pattern();
  std::vector<uint32_t> out(960 * 720), want(800 * 600);
  host::SharpScaler scaler;
  scaler.Draw(frame.data(), out.data(), 960, 720, 960 * 4);
  const std::vector<host::Box> areas =
      scaler.Update(frame.data(), host::SourceRows(), out.data(), 800, 600, 800 * 4);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].x, 0);
  EXPECT_EQ(areas[0].y, 0);
  EXPECT_EQ(areas[0].w, 800);
  EXPECT_EQ(areas[0].h, 600);
  host::SharpScaler fresh;
  fresh.Draw(frame.data(), want.data(), 800, 600, 800 * 4);
  out.resize(want.size());
  EXPECT_EQ(out, want);
}

}  // namespace

// The X server's painter: the box's rows at the source's width, each column then repeated the
// whole number of times, is the full picture's box, and a partial redraw touches only the rows
// that read a changed row. Sizes whose columns mix pixels have no such narrow picture.
TEST(SharpScale, TheNarrowPictureSpreadIsTheFullPicture) {
  const std::vector<uint32_t> frame = Pattern();
  struct Case {
    int w, h, copies;
  };
  for (const Case c : {Case{640, 480, 2}, Case{960, 720, 3}, Case{1280, 960, 4},
                       Case{1280, 1024, 4}, Case{800, 600, 0}, Case{1920, 1080, 0}}) {
    host::SharpScaler full, narrow;
    ASSERT_EQ(narrow.CopiesAt(c.w, c.h), c.copies) << c.w;
    if (c.copies == 0) continue;
    std::vector<uint32_t> picture(static_cast<size_t>(c.w) * c.h);
    full.Draw(frame.data(), picture.data(), c.w, c.h, c.w * 4);
    const host::Box box = host::Letterbox(c.w, c.h);
    std::vector<uint32_t> rows(static_cast<size_t>(320) * box.h);
    const auto& areas =
        narrow.DrawNarrow(frame.data(), host::SourceRows(), true, rows.data(), c.w, c.h, 320 * 4);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].h, box.h);
    int differ = 0;
    for (int y = 0; y < box.h; ++y)
      for (int x = 0; x < box.w; ++x)
        differ += picture[static_cast<size_t>(box.y + y) * c.w + box.x + x] !=
                  rows[static_cast<size_t>(y) * 320 + x / c.copies];
    EXPECT_EQ(differ, 0) << c.w << "x" << c.h;
    host::SourceRows changed;
    changed.set(100);
    for (const host::Box& a :
         narrow.DrawNarrow(frame.data(), changed, false, rows.data(), c.w, c.h, 320 * 4)) {
      EXPECT_GE(a.y, 100 * box.h / 200 - 2) << c.w;
      EXPECT_LE(a.y + a.h, 101 * box.h / 200 + 2) << c.w;
    }
  }
}
