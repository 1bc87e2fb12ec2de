#include "mod_file.h"

#include <algorithm>
#include <stdexcept>

namespace songmaker {
namespace {

constexpr std::array<int, kNoteCount> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::invalid_argument("module: " + what);
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
}

void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutSampleHeader(std::vector<std::uint8_t>& out, const Sample* s) {
  if (s == nullptr) {
    PutText(out, "", 22);
    PutWord(out, 0);
    out.push_back(0);  // finetune
    out.push_back(0);  // volume
    PutWord(out, 0);
    PutWord(out, 1);  // a loop length of one word means "no loop"
    return;
  }
  const int bytes = static_cast<int>(s->data.size());
  Require(bytes % 2 == 0 && bytes <= 0x1FFFE, "sample length of " + s->name);
  Require(s->volume >= 0 && s->volume <= 64, "volume of " + s->name);
  Require(s->loop_start % 2 == 0 && s->loop_length % 2 == 0, "odd loop in " + s->name);
  Require(s->loop_start + s->loop_length <= bytes, "loop beyond the end of " + s->name);
  PutText(out, s->name, 22);
  PutWord(out, bytes / 2);
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(s->volume));
  PutWord(out, s->loop_length > 0 ? s->loop_start / 2 : 0);
  PutWord(out, s->loop_length > 0 ? s->loop_length / 2 : 1);
}

void PutCell(std::vector<std::uint8_t>& out, const Cell& c) {
  Require(c.note >= -1 && c.note < kNoteCount, "note out of range");
  Require(c.sample >= 0 && c.sample <= kSampleSlots, "sample number out of range");
  Require(c.effect >= 0 && c.effect <= 0xF && c.param >= 0 && c.param <= 0xFF, "bad effect");
  const int period = c.note >= 0 ? PeriodOfNote(c.note) : 0;
  out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | (period >> 8)));
  out.push_back(static_cast<std::uint8_t>(period & 0xFF));
  out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
  out.push_back(static_cast<std::uint8_t>(c.param));
}

}  // namespace

int PeriodOfNote(int note) {
  Require(note >= 0 && note < kNoteCount, "note out of range");
  return kPeriods[static_cast<std::size_t>(note)];
}

double RateOfPeriod(int period) {
  return 7093789.2 / (2.0 * period);
}

std::vector<std::uint8_t> EncodeModule(const Module& module) {
  Require(module.samples.size() <= kSampleSlots, "too many samples");
  Require(!module.order.empty() && module.order.size() <= 128, "order list length");
  for (int p : module.order) {
    Require(p >= 0 && p < static_cast<int>(module.patterns.size()), "order names no pattern");
  }
  std::vector<std::uint8_t> out;
  PutText(out, module.title, 20);
  for (int slot = 0; slot < kSampleSlots; ++slot) {
    const bool used = slot < static_cast<int>(module.samples.size());
    PutSampleHeader(out, used ? &module.samples[static_cast<std::size_t>(slot)] : nullptr);
  }
  out.push_back(static_cast<std::uint8_t>(module.order.size()));
  out.push_back(0x7F);  // restart byte: ProTracker's own value, so players treat it as such
  for (int i = 0; i < 128; ++i) {
    const bool used = i < static_cast<int>(module.order.size());
    out.push_back(static_cast<std::uint8_t>(used ? module.order[static_cast<std::size_t>(i)] : 0));
  }
  PutText(out, "M.K.", 4);
  // Players read as many patterns as the highest order entry names; store exactly those.
  const int stored = *std::max_element(module.order.begin(), module.order.end()) + 1;
  for (int p = 0; p < stored; ++p) {
    for (const Row& row : module.patterns[static_cast<std::size_t>(p)]) {
      for (const Cell& cell : row) PutCell(out, cell);
    }
  }
  for (const Sample& s : module.samples) {
    for (std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

}  // namespace songmaker
