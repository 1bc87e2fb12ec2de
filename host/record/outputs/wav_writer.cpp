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
constexpr size_t kDs64Bytes = 28;  // RIFF and data sizes, sample count (64 bits each), table size
constexpr size_t kWideHeaderBytes = kHeaderBytes + 8 + kDs64Bytes;

void Put16(uint8_t*& p, uint32_t v) {
  *p++ = static_cast<uint8_t>(v);
  *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}
void Put64(uint8_t*& p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p, static_cast<uint32_t>(v >> 32));
}
void PutTag(uint8_t*& p, const char* tag) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(tag[i]);
}

}  // namespace

bool MayPassWavLimit(std::optional<platform::Ticks> length, int rate) {
  if (!length) return true;
  // A refresh's sound more than the length, at most, ends the last span.
  const uint64_t frames = static_cast<uint64_t>(platform::SampleAt(*length, rate)) + rate;
  return kWideHeaderBytes + frames * kBytesPerFrame > kWavLimit;
}

WavWriter::WavWriter(std::filesystem::path path, int rate, std::filesystem::path shown,
                     bool may_grow_past_limit, uint64_t limit)
    : file_(std::move(path), std::move(shown)),
      rate_(rate),
      wide_(may_grow_past_limit),
      limit_(limit) {
  WriteHeader();
}

void WavWriter::WriteHeader() {
  const uint64_t data_bytes = static_cast<uint64_t>(frames_) * kBytesPerFrame;
  const size_t header_bytes = wide_ ? kWideHeaderBytes : kHeaderBytes;
  const uint64_t riff_bytes = header_bytes - 8 + data_bytes;
  const bool rf64 = riff_bytes > limit_;
  if (rf64 && !wide_) {
    throw RecordError("the sound is too long for a WAV file: " + file_.Shown().string());
  }
  const auto size32 = [&](uint64_t v) { return rf64 ? 0xFFFFFFFF : static_cast<uint32_t>(v); };
  std::array<uint8_t, kWideHeaderBytes> header{};
  uint8_t* p = header.data();
  PutTag(p, rf64 ? "RF64" : "RIFF");
  Put32(p, size32(riff_bytes));
  PutTag(p, "WAVE");
  if (wide_) {
    PutTag(p, rf64 ? "ds64" : "JUNK");
    Put32(p, kDs64Bytes);
    if (rf64) {
      Put64(p, riff_bytes);
      Put64(p, data_bytes);
      Put64(p, static_cast<uint64_t>(frames_));
      Put32(p, 0);  // no table of other chunks' sizes
    } else {
      p += kDs64Bytes;
    }
  }
  PutTag(p, "fmt ");
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, kChannels);
  Put32(p, static_cast<uint32_t>(rate_));
  Put32(p, static_cast<uint32_t>(rate_ * kBytesPerFrame));
  Put16(p, kBytesPerFrame);
  Put16(p, 16);
  PutTag(p, "data");
  Put32(p, size32(data_bytes));
  if (frames_ == 0) {
    file_.Write(header.data(), header_bytes);
  } else {
    file_.WriteAt(0, header.data(), header_bytes);
  }
}

void WavWriter::Append(const int16_t* stereo, size_t frames) {
  static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
  const uint64_t bytes = (static_cast<uint64_t>(frames_) + frames) * kBytesPerFrame;
  if (!wide_ && kHeaderBytes - 8 + bytes > limit_) {
    throw RecordError("the sound is too long for a WAV file: " + file_.Shown().string());
  }
  file_.Write(stereo, frames * kBytesPerFrame);
  frames_ += static_cast<int64_t>(frames);
}

void WavWriter::Finish() {
  if (frames_ > 0) WriteHeader();
  file_.Close();
}

}  // namespace host
