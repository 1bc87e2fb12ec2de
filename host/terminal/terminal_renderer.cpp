#include "host/terminal/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/terminal/append_number.h"

namespace host {
namespace {

constexpr int kLinearSteps = 4096;  // linear light in 1/4096ths, enough for 8-bit output

// The DAC's 6-bit levels in linear light. Averaging must happen there: the plasmas are dots on
// black, and averaging the encoded values would show them far too dark.
const std::array<uint32_t, 64>& LinearOfLevel() {
  static const auto table = [] {
    std::array<uint32_t, 64> t{};
    for (int v = 0; v < 64; ++v) {
      const double s = v / 63.0;
      const double lin = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
      t[v] = static_cast<uint32_t>(std::lround(lin * kLinearSteps));
    }
    return t;
  }();
  return table;
}

const std::array<uint8_t, kLinearSteps + 1>& EncodedOfLinear() {
  static const auto table = [] {
    std::array<uint8_t, kLinearSteps + 1> t{};
    for (int i = 0; i <= kLinearSteps; ++i) {
      const double lin = static_cast<double>(i) / kLinearSteps;
      const double s = lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
      t[i] = static_cast<uint8_t>(std::lround(s * 255));
    }
    return t;
  }();
  return table;
}

// Source pixels [begin[i], begin[i + 1]) for each of `count` picture pixels over `source` ones;
// a picture larger than the source repeats pixels.
std::vector<int> SpanStarts(int count, int source) {
  std::vector<int> begin(count + 1);
  for (int i = 0; i <= count; ++i) begin[i] = i * source / count;
  for (int i = 0; i < count; ++i) begin[i] = std::min(begin[i], source - 2);
  return begin;
}

// A span covers at least two source pixels: the plasmas' lattice repeats every two, and a
// span of one would see a dot or nothing, striping the picture.
int SpanEnd(const std::vector<int>& begin, int i, int source) {
  return std::min(source, std::max(begin[i] + 2, begin[i + 1]));
}

void AppendRgb(std::string& out, uint32_t rgb) {
  AppendNumber(out, static_cast<int>(rgb >> 16));
  out += ';';
  AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
  out += ';';
  AppendNumber(out, static_cast<int>(rgb & 0xFF));
}

constexpr const char* kUpperHalfBlock = "\xE2\x96\x80";  // U+2580

}  // namespace

PictureArea FitPicture(TerminalSize terminal) {
  // cols / (2 * rows) = 4 / 3 with square half-block pixels.
  // At most as large as the largest graphics picture: two pixels a cell, one cell wide.
  constexpr int kMostRows = 1080, kMostCols = 2880;
  const int rows = std::max(1, std::min({terminal.rows, terminal.cols * 3 / 8, kMostRows}));
  const int cols = std::max(1, std::min({terminal.cols, (rows * 16 + 3) / 6, kMostCols}));
  return {std::max(0, (terminal.cols - cols) / 2), std::max(0, (terminal.rows - rows) / 2), cols,
          rows};
}

void TerminalRenderer::Resize(TerminalSize terminal) {
  terminal_ = terminal;
  area_ = FitPicture(terminal);
  xs_.begin = SpanStarts(area_.cols, platform::kScreenWidth);
  ys_.begin = SpanStarts(2 * area_.rows, platform::kScreenHeight);
  pixels_.assign(static_cast<size_t>(area_.cols) * 2 * area_.rows, 0);
  shown_.assign(static_cast<size_t>(area_.cols) * area_.rows, UINT64_MAX);
  cleared_ = false;
}

void TerminalRenderer::Sample(const Frame& frame) {
  if (frame.mode != platform::kMode13h) {  // text mode shows nothing: its screen is blank
    std::fill(pixels_.begin(), pixels_.end(), 0);
    return;
  }
  const auto& lin = LinearOfLevel();
  std::array<std::array<uint32_t, 3>, 256> colour{};
  for (int i = 0; i < 256; ++i)
    colour[i] = {lin[frame.dac[i].r & 63], lin[frame.dac[i].g & 63], lin[frame.dac[i].b & 63]};

  const auto& encode = EncodedOfLinear();
  const int width = area_.cols;
  std::vector<std::array<uint32_t, 3>> sums(width);
  for (int py = 0; py < 2 * area_.rows; ++py) {
    std::fill(sums.begin(), sums.end(), std::array<uint32_t, 3>{});
    const int y0 = ys_.begin[py], y1 = SpanEnd(ys_.begin, py, platform::kScreenHeight);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* row = frame.pixels.data() + y * platform::kScreenWidth;
      for (int px = 0; px < width; ++px) {
        const int x0 = xs_.begin[px], x1 = SpanEnd(xs_.begin, px, platform::kScreenWidth);
        for (int x = x0; x < x1; ++x) {
          const auto& c = colour[row[x]];
          sums[px][0] += c[0];
          sums[px][1] += c[1];
          sums[px][2] += c[2];
        }
      }
    }
    for (int px = 0; px < width; ++px) {
      const int x0 = xs_.begin[px], x1 = SpanEnd(xs_.begin, px, platform::kScreenWidth);
      const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
      auto channel = [&](int k) { return static_cast<Rgb>(encode[(sums[px][k] + n / 2) / n]); };
      pixels_[static_cast<size_t>(py) * width + px] =
          channel(0) << 16 | channel(1) << 8 | channel(2);
    }
  }
}

void TerminalRenderer::EmitColours(Rgb fg, Rgb bg, bool need_fg, std::string& out) {
  const bool set_fg = need_fg && fg != fg_;
  const bool set_bg = bg != bg_;
  if (!set_fg && !set_bg) return;
  out += "\x1b[";
  if (set_fg) {
    out += "38;2;";
    AppendRgb(out, fg);
    fg_ = fg;
  }
  if (set_bg) {
    out += set_fg ? ";48;2;" : "48;2;";
    AppendRgb(out, bg);
    bg_ = bg;
  }
  out += 'm';
}

void TerminalRenderer::Render(const Frame& frame, std::string& out) {
  if (!cleared_) {
    // The margins are black like the window's letterbox; erasing fills with the colour in force.
    out += "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J";
    fg_ = kUnknown;
    bg_ = 0;
    cleared_ = true;
  }
  Sample(frame);
  const int width = area_.cols;
  for (int r = 0; r < area_.rows; ++r) {
    int cursor = -1;  // the column the cursor stands at in this row, -1 when elsewhere
    for (int c = 0; c < width; ++c) {
      const Rgb top = pixels_[static_cast<size_t>(2 * r) * width + c];
      const Rgb bottom = pixels_[static_cast<size_t>(2 * r + 1) * width + c];
      uint64_t& shown = shown_[static_cast<size_t>(r) * width + c];
      const uint64_t cell = static_cast<uint64_t>(top) << 32 | bottom;
      if (shown == cell) continue;
      shown = cell;
      if (cursor < 0) {
        out += "\x1b[";
        AppendNumber(out, area_.top + r + 1);
        out += ';';
        AppendNumber(out, area_.left + c + 1);
        out += 'H';
      } else if (cursor < c) {
        out += "\x1b[";
        if (c - cursor > 1) AppendNumber(out, c - cursor);
        out += 'C';
      }
      if (top == bottom) {  // a space in the background colour: no foreground needed
        EmitColours(top, bottom, false, out);
        out += ' ';
      } else {
        EmitColours(top, bottom, true, out);
        out += kUpperHalfBlock;
      }
      cursor = c + 1;
    }
  }
}

}  // namespace host
