#include "host/terminal/sixel_encoder.h"

#include <unordered_map>

#include "host/terminal/append_number.h"

namespace host {
namespace {

// `count` times the sixel `c`, with the repeat introducer where it is shorter.
void AppendRepeat(std::string& out, int count, char c) {
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += c;
  } else {
    out.append(static_cast<size_t>(count), c);
  }
}

// Sixel colours are percentages.
int Percent(uint32_t level) {
  return static_cast<int>((level * 100 + 127) / 255);
}

}  // namespace

void SixelEncoder::Encode(const uint8_t* indices, int width, int height,
                          const uint32_t (&palette)[256], std::string& out) {
  // One register per distinct colour among the indices in use: a fade or a flash gives many
  // indices one colour, and each register in a band costs a line.
  bool used[256] = {};
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) used[indices[i]] = true;
  std::unordered_map<uint32_t, uint16_t> register_of_colour;
  // P2 = 1: pixels no colour sets stay as they were; "1;1: square pixels, and the size.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    const uint32_t rgb = palette[i];
    const auto [it, added] =
        register_of_colour.try_emplace(rgb, static_cast<uint16_t>(register_of_colour.size()));
    register_of_[i] = it->second;
    if (!added) continue;
    out += '#';
    AppendNumber(out, it->second);
    out += ";2;";
    AppendNumber(out, Percent(rgb >> 16));
    out += ';';
    AppendNumber(out, Percent((rgb >> 8) & 0xFF));
    out += ';';
    AppendNumber(out, Percent(rgb & 0xFF));
  }
  const size_t registers = register_of_colour.size();
  if (columns_.size() < registers) columns_.resize(registers);
  last_x_.assign(registers, -1);

  for (int band = 0; band < height; band += 6) {
    const int rows = std::min(6, height - band);
    in_band_.clear();
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = indices + static_cast<size_t>(band) * width + x;
      for (int r = 0; r < rows; ++r, pixel += width) {
        const uint16_t reg = register_of_[*pixel];
        if (last_x_[reg] == x) {
          columns_[reg].back().bits |= static_cast<uint8_t>(1 << r);
          continue;
        }
        if (last_x_[reg] < 0) in_band_.push_back(reg);
        columns_[reg].push_back({static_cast<uint16_t>(x), static_cast<uint8_t>(1 << r)});
        last_x_[reg] = x;
      }
    }
    if (band > 0) out += '-';  // down to the next band, at the left edge
    for (size_t k = 0; k < in_band_.size(); ++k) {
      if (k > 0) out += '$';  // back to the band's left edge for the next colour
      EmitColour(in_band_[k], out);
    }
  }
  out += "\x1b\\";
}

void SixelEncoder::EmitColour(int reg, std::string& out) {
  out += '#';
  AppendNumber(out, reg);
  std::vector<Column>& columns = columns_[reg];
  int x = 0;  // where the line stands
  for (size_t i = 0; i < columns.size();) {
    const Column start = columns[i];
    size_t j = i + 1;
    while (j < columns.size() && columns[j].bits == start.bits && columns[j].x == start.x + (j - i))
      ++j;
    AppendRepeat(out, start.x - x, '?');  // columns without this colour
    const int count = static_cast<int>(j - i);
    AppendRepeat(out, count, static_cast<char>('?' + start.bits));
    x = start.x + count;
    i = j;
  }
  columns.clear();
  last_x_[reg] = -1;
}

}  // namespace host
