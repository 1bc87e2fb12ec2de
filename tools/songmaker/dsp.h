// Small signal helpers for synthesizing the song's instruments.
#pragma once

#include <cstdint>
#include <vector>

namespace songmaker {

inline constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<double>;

// A deterministic white-noise source in [-1, 1] (xorshift32), the same on every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  double Next();

 private:
  std::uint32_t state_;
};

// Removes the low end below about `cutoff_hz` (one-pole high-pass).
Signal HighPass(const Signal& in, double rate, double cutoff_hz);

// Keeps the low end below about `cutoff_hz` (one-pole low-pass).
Signal LowPass(const Signal& in, double rate, double cutoff_hz);

// Ramps the first `attack` samples up from zero and the last `release` down to zero,
// so a note neither starts nor ends with a jump.
void Fade(Signal& s, std::size_t attack, std::size_t release);

// Scales to the full 8-bit range (largest magnitude 127) and rounds.
std::vector<std::int8_t> ToEightBit(const Signal& s);

}  // namespace songmaker
