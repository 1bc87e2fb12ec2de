#include "music/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "music/kit_error.h"

namespace music {
namespace {

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Bytes of sample data the header announces: 31 records of 30 bytes after the 20-byte title,
// each with its length in 16-bit words, big-endian, at offset 22.
size_t SampleBytes(const std::vector<uint8_t>& file, size_t* last = nullptr) {
  size_t total = 0;
  for (size_t i = 0; i < kSampleCount; ++i) {
    const size_t record = 20 + i * 30;
    const size_t bytes = 2 * ((static_cast<size_t>(file[record + 22]) << 8) | file[record + 23]);
    total += bytes;
    if (last != nullptr && bytes != 0) *last = bytes;
  }
  return total;
}

// Closes a descriptor however the read ends.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() { ::close(fd); }
};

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
  // Opened without blocking, so that a FIFO with no writer cannot hold the program up, and
  // checked for a plain file on the open descriptor itself, so that nothing can be swapped in
  // between the check and the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw KitError{errno == ENOENT || errno == ENOTDIR ? kFileDoesNotExist : kUnableToOpenFile};
  const FileDescriptor file{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) throw KitError{kUnableToOpenFile};
  if (static_cast<uint64_t>(status.st_size) > kMaxModuleBytes) throw KitError{kInvalidModuleFile};
  // Read up to one byte past the limit, whatever the size said: a file that grows as it is
  // read still shows itself without being read to its end.
  std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size) + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw KitError{kUnableToReadFile};
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got == bytes.size() && got <= kMaxModuleBytes)
      bytes.resize(std::min(2 * got, kMaxModuleBytes + 1));
  }
  if (got > kMaxModuleBytes) throw KitError{kInvalidModuleFile};
  bytes.resize(got);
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
  // A file cut inside its last sample plays as players play it: libxmp shortens that sample, and
  // what is missing is silent. Cut before it, something the song plays would be missing.
  size_t last_sample = 0;
  const size_t samples = SampleBytes(file, &last_sample);
  if (file.size() <= kHeaderBytes + pattern_bytes + samples - last_sample &&
      file.size() < kHeaderBytes + pattern_bytes + samples)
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
