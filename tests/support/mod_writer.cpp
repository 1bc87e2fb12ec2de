#include "tests/support/mod_writer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>

namespace modwriter {
namespace {

constexpr int kRows = 64;

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? text[i] : 0);
}
void PutWord(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

}  // namespace

ModSong::ModSong(std::string tag_text, int channel_count)
    : tag(std::move(tag_text)), channels(channel_count), orders{0} {
  Sample square{"square", std::vector<int8_t>(64), 48, 0, 64};
  for (size_t i = 0; i < square.data.size(); ++i) square.data[i] = i < 32 ? 60 : -60;
  samples.push_back(square);
  patterns_.emplace_back(kRows * channels);
}

Cell& ModSong::At(int pattern, int row, int channel) {
  while (PatternCount() <= pattern) patterns_.emplace_back(kRows * channels);
  return patterns_[pattern][row * channels + channel];
}

ModSong& ModSong::FillWithNotes() {
  const int used = 1 + *std::max_element(orders.begin(), orders.end());
  for (int pattern = 0; pattern < used; ++pattern) {
    for (int row = 0; row < kRows; ++row) {
      Cell& cell = At(pattern, row, 0);
      cell.period = kPeriodC2;
      cell.sample = 1;
    }
  }
  return *this;
}

std::vector<uint8_t> ModSong::Bytes() const {
  std::vector<uint8_t> out;
  PutText(out, title, 20);
  for (size_t i = 0; i < 31; ++i) {
    const Sample none{};
    const Sample& sample = i < samples.size() ? samples[i] : none;
    PutText(out, sample.name, 22);
    PutWord(out, sample.data.size() / 2);
    out.push_back(0);  // finetune
    out.push_back(sample.volume);
    PutWord(out, sample.loop_start / 2);
    PutWord(out, sample.loop_length / 2);
  }
  out.push_back(static_cast<uint8_t>(orders.size()));
  out.push_back(restart);
  for (size_t i = 0; i < 128; ++i) out.push_back(i < orders.size() ? orders[i] : 0);
  PutText(out, tag, 4);
  const int stored = 1 + *std::max_element(orders.begin(), orders.end());
  const std::vector<Cell> empty(kRows * channels);
  for (int pattern = 0; pattern < stored; ++pattern) {
    const auto& cells = pattern < PatternCount() ? patterns_[pattern] : empty;
    for (const Cell& cell : cells) {
      out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | (cell.period >> 8)));
      out.push_back(static_cast<uint8_t>(cell.period));
      out.push_back(static_cast<uint8_t>((cell.sample << 4) | (cell.effect & 0x0F)));
      out.push_back(cell.param);
    }
  }
  for (const Sample& sample : samples)
    for (int8_t value : sample.data) out.push_back(static_cast<uint8_t>(value));
  return out;
}

std::string TagForChannels(int channels) {
  if (channels == 4) return "M.K.";
  if (channels < 10) return std::to_string(channels) + "CHN";
  return std::to_string(channels) + "CH";
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("vilkuset-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const auto path = path_ / name;
  WriteFile(path, bytes);
  return path.string();
}

}  // namespace modwriter
