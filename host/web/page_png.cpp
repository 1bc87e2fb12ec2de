#include "host/web/page_png.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/display/geometry.h"
#include "host/display/palette_widening.h"

namespace host::web {
namespace {

constexpr int kWidth = platform::kScreenWidth;
constexpr int kHeight = platform::kScreenHeight;
constexpr size_t kMostStored = 65535;  // a stored deflate block's most bytes

std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: its length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  static const std::array<uint32_t, 256> table = CrcTable();
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t typed_from = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = typed_from; i < out.size(); ++i) crc = table[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  PutBig32(out, crc ^ 0xFFFFFFFFu);
}

// The zlib stream of `raw` in stored blocks, with its Adler-32.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  for (size_t from = 0; from < raw.size() || from == 0;) {
    const size_t length = std::min(kMostStored, raw.size() - from);
    const bool last = from + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(from),
               raw.begin() + static_cast<std::ptrdiff_t>(from + length));
    from += length;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, b << 16 | a);
  return out;
}

}  // namespace

std::vector<uint8_t> StoredRefreshPng(const uint8_t* pixels, const platform::Palette& dac) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, kWidth);
  PutBig32(header, kHeight);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, not interlaced
  PutChunk(out, "IHDR", header);
  std::vector<uint8_t> palette;
  for (const auto& colour : WidenPalette(dac))
    palette.insert(palette.end(), colour.begin(), colour.end());
  PutChunk(out, "PLTE", palette);
  // Pixels per unit across and down in the inverse of a pixel's shape; the unit unknown.
  std::vector<uint8_t> shape;
  PutBig32(shape, kPixelHeight);
  PutBig32(shape, kPixelWidth);
  shape.push_back(0);
  PutChunk(out, "pHYs", shape);
  // Each row after its filter byte, none.
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<size_t>(kHeight) * (kWidth + 1));
  for (int y = 0; y < kHeight; ++y) {
    rows.push_back(0);
    const uint8_t* row = pixels + static_cast<size_t>(y) * kWidth;
    rows.insert(rows.end(), row, row + kWidth);
  }
  PutChunk(out, "IDAT", Stored(rows));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace host::web
