#include "host/window/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The output goes to memory the display server reads, not to this thread's cache: stores that
// bypass the cache write it without first reading every line in. Pixels up to the first 16-byte
// boundary, and any left over at the end, are stored one by one.
#if defined(__SSE2__)
size_t PixelsToBoundary(const uint32_t* dst, size_t n) {
  const size_t misaligned = (reinterpret_cast<uintptr_t>(dst) & 15u) / sizeof(uint32_t);
  return misaligned == 0 ? 0 : std::min(n, 4 - misaligned);
}
#endif

void CopyPixels(uint32_t* dst, const uint32_t* src, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (const size_t head = PixelsToBoundary(dst, n); i < head; ++i) dst[i] = src[i];
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), v);
  }
#endif
  std::memcpy(dst + i, src + i, (n - i) * sizeof(uint32_t));
}

// a * (256 - over) + b * over, over 256, in each byte: the same sums as mixing each channel of the
// word (at most 255 * 256, so 16 bits hold them). Alpha stays 255.
uint32_t MixOne(uint32_t a, uint32_t b, uint16_t rest, uint16_t weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto x = static_cast<uint16_t>((a >> shift) & 0xFFu);
    const auto y = static_cast<uint16_t>((b >> shift) & 0xFFu);
    out |= static_cast<uint32_t>(static_cast<uint16_t>(x * rest + y * weight) >> 8) << shift;
  }
  return out;
}

#if defined(__SSE2__)
// MixOne on four pixels.
struct MixLanes {
  __m128i rest, weight;
  explicit MixLanes(int over)
      : rest(_mm_set1_epi16(static_cast<int16_t>(256 - over))),
        weight(_mm_set1_epi16(static_cast<int16_t>(over))) {}
  __m128i operator()(__m128i x, __m128i y) const {
    const __m128i zero = _mm_setzero_si128();
    auto half = [&](__m128i p, __m128i q) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, rest), _mm_mullo_epi16(q, weight)), 8);
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
                            half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
  }
};
#endif

void MixPixels(uint32_t* dst, const uint32_t* a, const uint32_t* b, size_t n, int over) {
  const auto weight = static_cast<uint16_t>(over);
  const auto rest = static_cast<uint16_t>(256 - over);
  size_t i = 0;
#if defined(__SSE2__)
  for (const size_t head = PixelsToBoundary(dst, n); i < head; ++i)
    dst[i] = MixOne(a[i], b[i], rest, weight);
  const MixLanes mix(over);
  for (; i + 4 <= n; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), mix(x, y));
  }
#endif
  for (; i < n; ++i) dst[i] = MixOne(a[i], b[i], rest, weight);
}

#if defined(__SSE2__)
// A source row (or the mix of two, `over` 256ths of the second) with each pixel made `kCopies`
// whole columns, straight from the frame to an output row that starts on a 16-byte boundary:
// mixed at the source's width, a third of the work of mixing the widened rows, and never
// widened into a buffer first.
template <int kCopies>
void SpreadRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int over) {
  auto store = [&dst](__m128i v) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), v);
    dst += 4;
  };
  auto spread = [&](__m128i p) {
    if constexpr (kCopies == 2) {  // p0 p0 p1 p1, p2 p2 p3 p3
      store(_mm_shuffle_epi32(p, 0x50));
      store(_mm_shuffle_epi32(p, 0xFA));
    } else if constexpr (kCopies == 3) {  // p0 p0 p0 p1, p1 p1 p2 p2, p2 p3 p3 p3
      store(_mm_shuffle_epi32(p, 0x40));
      store(_mm_shuffle_epi32(p, 0xA5));
      store(_mm_shuffle_epi32(p, 0xFE));
    } else {
      static_assert(kCopies == 4);
      store(_mm_shuffle_epi32(p, 0x00));
      store(_mm_shuffle_epi32(p, 0x55));
      store(_mm_shuffle_epi32(p, 0xAA));
      store(_mm_shuffle_epi32(p, 0xFF));
    }
  };
  if (over == 0) {
    for (int x = 0; x < kW; x += 4)
      spread(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)));
    return;
  }
  const MixLanes mix(over);
  for (int x = 0; x < kW; x += 4) {
    spread(mix(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x))));
  }
}
#endif

// Stores that bypass the cache are ordered before the picture is handed to the display.
void FinishStores() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

Prescale PrescaleFor(const Box& box) {
  return {std::max(1, box.w / kW), std::max(1, box.h / kH)};
}

void SharpScaler::Plan(int out_w, int out_h) {
  out_w_ = out_w;
  out_h_ = out_h;
  box_ = Letterbox(out_w, out_h);
  const Prescale prescale = PrescaleFor(box_);
  auto taps = [](int source, int out, int times) {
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
  columns_ = taps(kW, box_.w, prescale.across);
  rows_ = taps(kH, box_.h, prescale.down);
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

const uint32_t* SharpScaler::Wide(const uint32_t* frame, int y) {
  // The two rows a box row reads are next to each other: one has an even number, one odd.
  const size_t slot = static_cast<size_t>(y & 1);
  uint32_t* dst = wide_.data() + static_cast<size_t>(box_.w) * slot;
  if (wide_rows_[slot] == y) return dst;
  wide_rows_[slot] = y;
  const uint32_t* const row = dst;
  const uint32_t* src = frame + y * kW;
  // Each pixel read once and stored as often as it repeats, not one read per output column.
  if (copies_ == 3) {
#if defined(__SSE2__)
    // Four pixels p0..p3 make three stores: p0 p0 p0 p1, p1 p1 p2 p2, p2 p3 p3 p3.
    for (int x = 0; x < kW; x += 4, dst += 12) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi32(p, 0x40));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_shuffle_epi32(p, 0xA5));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_shuffle_epi32(p, 0xFE));
    }
#else
    for (int x = 0; x < kW; ++x, dst += 3) dst[0] = dst[1] = dst[2] = src[x];
#endif
  } else if (copies_ == 4) {
    for (int x = 0; x < kW; ++x, dst += 4) dst[0] = dst[1] = dst[2] = dst[3] = src[x];
  } else if (whole_columns_) {
    for (const Tap& c : columns_) *dst++ = src[c.first];
  } else {
    for (const Tap& c : columns_) *dst++ = Mix(src[c.first], src[c.second], c.weight);
  }
  return row;
}

void SharpScaler::DrawBoxRow(const uint32_t* frame, int y, uint32_t* row) {
  const size_t width = static_cast<size_t>(box_.w);
  const Tap& r = rows_[static_cast<size_t>(y)];
  uint32_t* dst = row + box_.x;
#if defined(__SSE2__)
  if ((reinterpret_cast<uintptr_t>(dst) & 15u) == 0) {
    const uint32_t* a = frame + r.first * kW;
    const uint32_t* b = frame + r.second * kW;
    switch (copies_) {
      case 2:
        return SpreadRow<2>(dst, a, b, r.weight);
      case 3:
        return SpreadRow<3>(dst, a, b, r.weight);
      case 4:
        return SpreadRow<4>(dst, a, b, r.weight);
      default:
        break;
    }
  }
#endif
  const uint32_t* top = Wide(frame, r.first);
  if (r.weight == 0) {
    CopyPixels(dst, top, width);
  } else {
    MixPixels(dst, top, Wide(frame, r.second), width, r.weight);
  }
}

void SharpScaler::Draw(const uint32_t* frame, void* out, int out_w, int out_h, int pitch) {
  if (out_w != out_w_ || out_h != out_h_) Plan(out_w, out_h);
  // The output's rows are copies of a source row widened, or a mix of two; each is widened once
  // into a buffer that stays in the cache.
  wide_.resize(static_cast<size_t>(box_.w) * 2);
  wide_rows_ = {-1, -1};
  auto* bytes = static_cast<uint8_t*>(out);
  for (int y = 0; y < out_h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * pitch);
    if (y < box_.y || y >= box_.y + box_.h) {
      std::fill(row, row + out_w, 0xFF000000u);
      continue;
    }
    std::fill(row, row + box_.x, 0xFF000000u);
    std::fill(row + box_.x + box_.w, row + out_w, 0xFF000000u);
    DrawBoxRow(frame, y - box_.y, row);
  }
  FinishStores();
}

const std::vector<Box>& SharpScaler::Update(const uint32_t* frame, const SourceRows& changed,
                                            void* out, int out_w, int out_h, int pitch) {
  areas_.clear();
  if (out_w != out_w_ || out_h != out_h_ || wide_.empty()) {
    Draw(frame, out, out_w, out_h, pitch);
    areas_.push_back({0, 0, out_w, out_h});
    return areas_;
  }
  wide_rows_ = {-1, -1};
  auto* bytes = static_cast<uint8_t*>(out);
  for (int y = 0; y < box_.h; ++y) {
    const Tap& r = rows_[static_cast<size_t>(y)];
    const bool redraw = changed[static_cast<size_t>(r.first)] ||
                        (r.weight != 0 && changed[static_cast<size_t>(r.second)]);
    if (!redraw) continue;
    const int at = box_.y + y;
    DrawBoxRow(frame, y, reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(at) * pitch));
    if (!areas_.empty() && areas_.back().y + areas_.back().h == at) {
      ++areas_.back().h;
    } else {
      areas_.push_back({box_.x, at, box_.w, 1});
    }
  }
  FinishStores();
  return areas_;
}

int SharpScaler::CopiesAt(int out_w, int out_h) {
  if (out_w != out_w_ || out_h != out_h_) Plan(out_w, out_h);
  return copies_;
}

const std::vector<Box>& SharpScaler::DrawNarrow(const uint32_t* frame, const SourceRows& changed,
                                                bool all, void* out, int out_w, int out_h,
                                                int pitch) {
  areas_.clear();
  if (CopiesAt(out_w, out_h) == 0) return areas_;
  auto* bytes = static_cast<uint8_t*>(out);
  for (int y = 0; y < box_.h; ++y) {
    const Tap& r = rows_[static_cast<size_t>(y)];
    const bool redraw = all || changed[static_cast<size_t>(r.first)] ||
                        (r.weight != 0 && changed[static_cast<size_t>(r.second)]);
    if (!redraw) continue;
    auto* dst = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * pitch);
    const uint32_t* a = frame + r.first * kW;
    if (r.weight == 0) {
      CopyPixels(dst, a, kW);
    } else {
      MixPixels(dst, a, frame + r.second * kW, kW, r.weight);
    }
    if (!areas_.empty() && areas_.back().y + areas_.back().h == y) {
      ++areas_.back().h;
    } else {
      areas_.push_back({0, y, kW, 1});
    }
  }
  FinishStores();
  return areas_;
}

}  // namespace host
