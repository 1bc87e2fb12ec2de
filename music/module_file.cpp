#include "music/module_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "music/kit_error.h"

namespace music {
namespace {

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Bytes of sample data the header announces: 31 records of 30 bytes after the 20-byte title,
// each with its length in 16-bit words, big-endian, at offset 22.
size_t SampleBytes(const std::vector<uint8_t>& file) {
  size_t total = 0;
  for (size_t i = 0; i < kSampleCount; ++i) {
    const size_t record = 20 + i * 30;
    total += 2 * ((static_cast<size_t>(file[record + 22]) << 8) | file[record + 23]);
  }
  return total;
}

}  // namespace

int ChannelsOfTag(const uint8_t tag[4]) {
  const auto is = [tag](const char* text) { return std::memcmp(tag, text, 4) == 0; };
  if (is("M.K.") || is("M!K!") || is("FLT4")) return 4;
  if (is("OCTA")) return 8;
  if (IsDigit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0) return tag[0] - '0';
  if (IsDigit(tag[0]) && IsDigit(tag[1]) && tag[2] == 'C' && tag[3] == 'H')
    return (tag[0] - '0') * 10 + (tag[1] - '0');
  if (std::memcmp(tag, "TDZ", 3) == 0 && IsDigit(tag[3])) return tag[3] - '0';
  return 0;
}

std::vector<uint8_t> ReadModuleFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw KitError{kFileDoesNotExist};
  if (!std::filesystem::is_regular_file(path, error)) throw KitError{kUnableToOpenFile};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KitError{kUnableToOpenFile};
  std::vector<uint8_t> bytes;
  // Read one byte past the limit so that an oversized file shows itself without reading it all.
  bytes.resize(kMaxModuleBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw KitError{kUnableToReadFile};
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > kMaxModuleBytes) throw KitError{kInvalidModuleFile};
  return bytes;
}

int CheckModule(const std::vector<uint8_t>& file) {
  if (file.size() < kHeaderBytes) throw KitError{kInvalidModuleFile};
  const int channels = ChannelsOfTag(&file[kTagOffset]);
  if (channels == 0) throw KitError{kInvalidModuleFile};
  const uint8_t length = file[kSongLengthOffset];
  if (length == 0 || length > kOrderEntries) throw KitError{kInvalidModuleFile};
  // ProTracker stores every pattern up to the highest number in the whole order list.
  const auto orders = file.begin() + kOrderOffset;
  const size_t patterns = 1u + *std::max_element(orders, orders + kOrderEntries);
  const size_t pattern_bytes = patterns * kRowsPerPattern * static_cast<size_t>(channels) * 4;
  if (file.size() < kHeaderBytes + pattern_bytes + SampleBytes(file))
    throw KitError{kInvalidModuleFile};
  return channels;
}

void PrepareForPlayer(std::vector<uint8_t>& file) {
  uint8_t* tag = &file[kTagOffset];
  if (std::memcmp(tag, "OCTA", 4) == 0) std::memcpy(tag, "8CHN", 4);
  if (std::memcmp(tag, "TDZ", 3) == 0) {
    tag[0] = tag[3];
    std::memcpy(tag + 1, "CHN", 3);
  }
  file[kRestartOffset] = 0x7F;
}

}  // namespace music
