#include "tests/host/terminal/sixel_decoder.h"

#include <algorithm>
#include <map>

namespace terminaltest {
namespace {

// Reads a number at `i`; -1 if there is none.
int Number(std::string_view s, size_t& i) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  return n;
}

std::vector<int> Numbers(std::string_view s, size_t& i) {
  std::vector<int> out{std::max(0, Number(s, i))};
  while (i < s.size() && s[i] == ';') {
    ++i;
    out.push_back(std::max(0, Number(s, i)));
  }
  return out;
}

}  // namespace

uint32_t PercentToLevel(int percent) {
  return static_cast<uint32_t>((percent * 255 + 50) / 100);
}

SixelImage DecodeSixel(std::string_view body) {
  SixelImage image;
  size_t i = 0;
  const std::vector<int> params = Numbers(body, i);
  image.keeps_unset = params.size() > 1 && params[1] == 1;
  if (i >= body.size() || body[i] != 'q') {
    image.error = "no 'q' after the parameters";
    return image;
  }
  ++i;
  std::map<int, uint32_t> registers;
  struct Dot {
    int x, y;
    uint32_t rgb;
  };
  std::vector<Dot> dots;
  int x = 0, band = 0, colour = 0;
  while (i < body.size()) {
    const char c = body[i];
    if (c == '"') {
      ++i;
      const std::vector<int> r = Numbers(body, i);
      if (r.size() != 4) image.error = "raster attributes need four numbers";
      if (r.size() == 4) {
        image.pan = r[0];
        image.pad = r[1];
        image.declared_width = r[2];
        image.declared_height = r[3];
      }
    } else if (c == '#') {
      ++i;
      const std::vector<int> r = Numbers(body, i);
      if (r.size() == 5) {
        if (r[1] != 2) image.error = "a colour not in RGB";
        if (r[2] > 100 || r[3] > 100 || r[4] > 100) image.error = "a percentage over 100";
        registers[r[0]] =
            PercentToLevel(r[2]) << 16 | PercentToLevel(r[3]) << 8 | PercentToLevel(r[4]);
        ++image.registers_defined;
      } else if (r.size() != 1) {
        image.error = "a colour introducer with " + std::to_string(r.size()) + " numbers";
      } else if (!registers.count(r[0])) {
        image.error = "register " + std::to_string(r[0]) + " selected before it is defined";
      }
      colour = r[0];
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = Number(body, i);
        if (count < 1 || i >= body.size() || body[i] < '?' || body[i] > '~') {
          image.error = "a bad repeat";
          return image;
        }
      }
      const int bits = body[i] - '?';
      for (int k = 0; k < count; ++k, ++x)
        for (int r = 0; r < 6; ++r)
          if (bits & (1 << r)) dots.push_back({x, band * 6 + r, registers[colour]});
      ++i;
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else {
      image.error = std::string("an unexpected byte '") + c + "'";
      return image;
    }
  }
  for (const Dot& d : dots) {
    image.width = std::max(image.width, d.x + 1);
    image.height = std::max(image.height, d.y + 1);
  }
  image.rgb.assign(static_cast<size_t>(image.width) * image.height, 0);
  image.set.assign(image.rgb.size(), false);
  for (const Dot& d : dots) {
    const size_t at = static_cast<size_t>(d.y) * image.width + d.x;
    image.rgb[at] = d.rgb;
    image.set[at] = true;
  }
  return image;
}

}  // namespace terminaltest
