#include "host/record/outputs/wav_writer.h"

#include <array>
#include <bit>
#include <limits>

#include "host/record/record_error.h"

namespace host {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr size_t kHeaderBytes = 44;

void Put16(uint8_t*& p, uint32_t v) {
  *p++ = static_cast<uint8_t>(v);
  *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}
void PutTag(uint8_t*& p, const char* tag) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(tag[i]);
}

}  // namespace

WavWriter::WavWriter(std::filesystem::path path, int rate, std::filesystem::path shown)
    : file_(std::move(path), std::move(shown)), rate_(rate) {
  WriteHeader();
}

void WavWriter::WriteHeader() {
  const uint64_t data_bytes = static_cast<uint64_t>(frames_) * kBytesPerFrame;
  if (data_bytes > std::numeric_limits<uint32_t>::max() - kHeaderBytes) {
    throw RecordError("the sound is too long for a WAV file: " + file_.Shown().string());
  }
  std::array<uint8_t, kHeaderBytes> header;
  uint8_t* p = header.data();
  PutTag(p, "RIFF");
  Put32(p, static_cast<uint32_t>(kHeaderBytes - 8 + data_bytes));
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, kChannels);
  Put32(p, static_cast<uint32_t>(rate_));
  Put32(p, static_cast<uint32_t>(rate_ * kBytesPerFrame));
  Put16(p, kBytesPerFrame);
  Put16(p, 16);
  PutTag(p, "data");
  Put32(p, static_cast<uint32_t>(data_bytes));
  if (frames_ == 0) {
    file_.Write(header.data(), header.size());
  } else {
    file_.WriteAt(0, header.data(), header.size());
  }
}

void WavWriter::Append(const int16_t* stereo, size_t frames) {
  static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
  file_.Write(stereo, frames * kBytesPerFrame);
  frames_ += static_cast<int64_t>(frames);
}

void WavWriter::Finish() {
  if (frames_ > 0) WriteHeader();
  file_.Close();
}

}  // namespace host
