#include "host/terminal/kitty_encoder.h"

#include <algorithm>

namespace host {
namespace {

constexpr size_t kChunkCharacters = 4096;  // the protocol's largest chunk
constexpr size_t kChunkBytes = kChunkCharacters / 4 * 3;

void AppendBase64(const uint8_t* data, size_t size, std::string& out) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < size) {
    const uint32_t v = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
}

}  // namespace

KittyEncoder::KittyEncoder() {
  // Level 1: the scaled picture repeats each pixel and each row, which even the fastest level
  // finds; the higher levels cost several times the time for a few percent.
  zlib_ok_ = deflateInit(&zlib_, 1) == Z_OK;
}

KittyEncoder::~KittyEncoder() {
  if (zlib_ok_) deflateEnd(&zlib_);
}

void KittyEncoder::Encode(const uint8_t* indices, int width, int height,
                          const uint32_t (&palette)[256], const KittyPlacement& placement,
                          std::string& out) {
  if (!zlib_ok_) return;
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  row_.resize(row_bytes);
  compressed_.resize(deflateBound(&zlib_, row_bytes * height));
  deflateReset(&zlib_);
  zlib_.next_out = compressed_.data();
  zlib_.avail_out = static_cast<uInt>(compressed_.size());
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = indices + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = palette[source[x]];
      row_[3 * x] = static_cast<uint8_t>(rgb >> 16);
      row_[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
      row_[3 * x + 2] = static_cast<uint8_t>(rgb);
    }
    zlib_.next_in = row_.data();
    zlib_.avail_in = static_cast<uInt>(row_bytes);
    deflate(&zlib_, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
  }
  const size_t size = compressed_.size() - zlib_.avail_out;

  for (size_t at = 0; at < size; at += kChunkBytes) {
    const size_t n = std::min(kChunkBytes, size - at);
    const bool more = at + n < size;
    out += "\x1b_G";
    if (at == 0) {
      // a=T: transmit and place; C=1: the cursor stays; q=2: no replies, not even errors.
      out += "a=T,f=24,o=z,q=2,C=1,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
             ",i=" + std::to_string(placement.image_id) + ",p=1";
      if (placement.x_offset > 0) out += ",X=" + std::to_string(placement.x_offset);
      if (placement.y_offset > 0) out += ",Y=" + std::to_string(placement.y_offset);
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    AppendBase64(compressed_.data() + at, n, out);
    out += "\x1b\\";
  }
}

std::string KittyDelete(uint32_t image_id) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(image_id) + "\x1b\\";
}

}  // namespace host
