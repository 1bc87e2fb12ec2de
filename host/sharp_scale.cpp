#include "host/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/vga.h"

namespace host {
namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  const uint32_t rb =
      (((a & 0xFF00FFu) * (256 - weight) + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const uint32_t g =
      (((a & 0x00FF00u) * (256 - weight) + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace

Box Letterbox(int out_w, int out_h) {
  int w = out_w, h = out_w * 3 / 4;
  if (h > out_h) h = out_h, w = out_h * 4 / 3;
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

void SharpScaler::Plan(int out_w, int out_h) {
  out_w_ = out_w;
  out_h_ = out_h;
  box_ = Letterbox(out_w, out_h);
  // The prescale: as many whole copies of each pixel as fit the box, at least one.
  auto taps = [](int source, int out) {
    const int times = std::max(1, out / source);
    const int prescaled = source * times;
    std::vector<Tap> result(static_cast<size_t>(std::max(0, out)));
    for (int i = 0; i < out; ++i) {
      const double at = std::clamp((i + 0.5) * prescaled / out - 0.5, 0.0, prescaled - 1.0);
      const int p0 = static_cast<int>(std::floor(at));
      const int p1 = std::min(p0 + 1, prescaled - 1);
      const int weight = static_cast<int>(std::lround((at - p0) * 256));
      const int s0 = p0 / times, s1 = p1 / times;
      result[static_cast<size_t>(i)] = s0 == s1 || weight == 0 ? Tap{s0, s0, 0}
                                       : weight == 256         ? Tap{s1, s1, 0}
                                                               : Tap{s0, s1, weight};
    }
    return result;
  };
  columns_ = taps(kW, box_.w);
  rows_ = taps(kH, box_.h);
  whole_columns_ =
      std::all_of(columns_.begin(), columns_.end(), [](const Tap& c) { return c.weight == 0; });
  // The same whole number of copies of every pixel, as at 960 or 1280 wide.
  copies_ = 0;
  if (box_.w % kW == 0 && std::all_of(columns_.begin(), columns_.end(), [&](const Tap& c) {
        return c.weight == 0 && c.first == static_cast<int>(&c - columns_.data()) / (box_.w / kW);
      })) {
    copies_ = box_.w / kW;
  }
}

void SharpScaler::Widen(const uint32_t* frame, int y) {
  const uint32_t* src = frame + y * kW;
  uint32_t* dst = wide_.data() + static_cast<size_t>(box_.w) * static_cast<size_t>(y);
  // Each pixel read once and stored as often as it repeats, not one read per output column.
  if (copies_ == 3) {
    for (int x = 0; x < kW; ++x, dst += 3) dst[0] = dst[1] = dst[2] = src[x];
  } else if (copies_ == 4) {
    for (int x = 0; x < kW; ++x, dst += 4) dst[0] = dst[1] = dst[2] = dst[3] = src[x];
  } else if (whole_columns_) {
    for (const Tap& c : columns_) *dst++ = src[c.first];
  } else {
    for (const Tap& c : columns_) *dst++ = Mix(src[c.first], src[c.second], c.weight);
  }
}

void SharpScaler::DrawBoxRow(int y, uint32_t* row) const {
  const size_t width = static_cast<size_t>(box_.w);
  const Tap& r = rows_[static_cast<size_t>(y)];
  const uint32_t* top = wide_.data() + width * static_cast<size_t>(r.first);
  uint32_t* dst = row + box_.x;
  if (r.weight == 0) {
    std::memcpy(dst, top, sizeof(uint32_t) * width);
    return;
  }
  const uint32_t* bottom = wide_.data() + width * static_cast<size_t>(r.second);
  // Byte by byte in 16-bit arithmetic (at most 255 * 256), which the compiler does 8 or 16 bytes
  // at a time; the same sums as mixing each channel of the word. Alpha stays 255.
  const auto* a = reinterpret_cast<const uint8_t*>(top);
  const auto* b = reinterpret_cast<const uint8_t*>(bottom);
  auto* d = reinterpret_cast<uint8_t*>(dst);
  const uint16_t over = static_cast<uint16_t>(r.weight);
  const uint16_t under = static_cast<uint16_t>(256 - r.weight);
  for (size_t i = 0; i < width * 4; ++i) {
    d[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * under + b[i] * over) >> 8);
  }
}

void SharpScaler::Draw(const uint32_t* frame, void* out, int out_w, int out_h, int pitch) {
  if (out_w != out_w_ || out_h != out_h_) Plan(out_w, out_h);
  // Each source row widened once; the output's rows are copies of these or a mix of two.
  wide_.resize(static_cast<size_t>(box_.w) * kH);
  for (int y = 0; y < kH; ++y) Widen(frame, y);
  auto* bytes = static_cast<uint8_t*>(out);
  for (int y = 0; y < out_h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * pitch);
    if (y < box_.y || y >= box_.y + box_.h) {
      std::fill(row, row + out_w, 0xFF000000u);
      continue;
    }
    std::fill(row, row + box_.x, 0xFF000000u);
    std::fill(row + box_.x + box_.w, row + out_w, 0xFF000000u);
    DrawBoxRow(y - box_.y, row);
  }
}

const std::vector<Box>& SharpScaler::Update(const uint32_t* frame, const SourceRows& changed,
                                            void* out, int out_w, int out_h, int pitch) {
  areas_.clear();
  if (out_w != out_w_ || out_h != out_h_ || wide_.empty()) {
    Draw(frame, out, out_w, out_h, pitch);
    areas_.push_back({0, 0, out_w, out_h});
    return areas_;
  }
  for (int y = 0; y < kH; ++y) {
    if (changed[static_cast<size_t>(y)]) Widen(frame, y);
  }
  auto* bytes = static_cast<uint8_t*>(out);
  for (int y = 0; y < box_.h; ++y) {
    const Tap& r = rows_[static_cast<size_t>(y)];
    const bool redraw = changed[static_cast<size_t>(r.first)] ||
                        (r.weight != 0 && changed[static_cast<size_t>(r.second)]);
    if (!redraw) continue;
    const int at = box_.y + y;
    DrawBoxRow(y, reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(at) * pitch));
    if (!areas_.empty() && areas_.back().y + areas_.back().h == at) {
      ++areas_.back().h;
    } else {
      areas_.push_back({box_.x, at, box_.w, 1});
    }
  }
  return areas_;
}

}  // namespace host
