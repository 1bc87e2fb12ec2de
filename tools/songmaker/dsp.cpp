#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace songmaker {

double Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483647.5 - 1.0;
}

Signal HighPass(const Signal& in, double rate, double cutoff_hz) {
  const double a = 1.0 / (1.0 + 2.0 * kPi * cutoff_hz / rate);
  Signal out(in.size());
  double prev_in = 0.0, prev_out = 0.0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    prev_out = a * (prev_out + in[i] - prev_in);
    prev_in = in[i];
    out[i] = prev_out;
  }
  return out;
}

Signal LowPass(const Signal& in, double rate, double cutoff_hz) {
  const double k = 1.0 - std::exp(-2.0 * kPi * cutoff_hz / rate);
  Signal out(in.size());
  double y = 0.0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    y += k * (in[i] - y);
    out[i] = y;
  }
  return out;
}

void Fade(Signal& s, std::size_t attack, std::size_t release) {
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < attack && i < n; ++i) {
    s[i] *= static_cast<double>(i) / static_cast<double>(attack);
  }
  for (std::size_t i = 0; i < release && i < n; ++i) {
    s[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(release);
  }
}

std::vector<std::int8_t> ToEightBit(const Signal& s) {
  double peak = 0.0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  const double scale = peak > 0.0 ? 127.0 / peak : 0.0;
  std::vector<std::int8_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    out[i] = static_cast<std::int8_t>(std::lround(s[i] * scale));
  }
  return out;
}

}  // namespace songmaker
