/*
 * Measures stretches of interleaved 16-bit stereo and returns plain numbers: levels in dB, pitches
 * in Hz, differences in cents. The level functions scale samples to full scale, average their
 * squares or take the peak, and return -200 where there is no signal to take a logarithm of.
 * Loudness and band levels first run the samples through chains of second-order filters, which
 * carry state from sample to sample and so are built anew for each measurement. Pitch is found
 * either by comparing the signal with delayed copies of itself or by probing its power at single
 * frequencies. Nothing is shared between calls.
 */
#include "song_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace song_test {
namespace {

constexpr double kPi = std::numbers::pi;

// One second-order section, direct form I.
struct Biquad {
  // Coefficients are already divided by a0, which is why Step has no division.
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; setting x1 before x2 would lose the previous sample.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The K-weighting of BS.1770 at any rate: a high shelf for the head, then a high-pass.
std::pair<Biquad, Biquad> KWeighting(int rate) {
  const double fs = rate;
  double k = std::tan(kPi * 1681.974450955533 / fs);
  const double q1 = 0.7071752369554196, vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q1 + k * k;
  const Biquad shelf{(vh + vb * k / q1 + k * k) / a0, 2.0 * (k * k - vh) / a0,
                     (vh - vb * k / q1 + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                     (1.0 - k / q1 + k * k) / a0};
  k = std::tan(kPi * 38.13547087602444 / fs);
  const double q2 = 0.5003270373238773;
  a0 = 1.0 + k / q2 + k * k;
  const Biquad high_pass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q2 + k * k) / a0};
  return {shelf, high_pass};
}

// A fourth-order Butterworth high-pass or low-pass at `hz`: two sections of the Q that the
// poles ask for.
std::array<Biquad, 2> Butterworth(double hz, bool high, int rate) {
  std::array<Biquad, 2> out{};
  const double w = 2.0 * kPi * hz / rate, cos_w = std::cos(w);
  // Each section's gain at the edge equals its Q, and 0.5412 * 1.3066 = 0.7071, so the pair is 3
  // dB down at `hz`.
  const double qs[2] = {0.5411961001461971, 1.3065629648763766};
  for (int i = 0; i < 2; ++i) {
    const double alpha = std::sin(w) / (2.0 * qs[i]), a0 = 1.0 + alpha;
    const double b1 = (high ? -(1.0 + cos_w) : 1.0 - cos_w) / a0;
    const double b0 = high ? -b1 / 2.0 : b1 / 2.0;
    out[static_cast<std::size_t>(i)] = {b0, b1, b0, -2.0 * cos_w / a0, (1.0 - alpha) / a0};
  }
  return out;
}

double Mono(const Frames& stereo, std::size_t frame) {
  // 65536 is 2 * 32768: the two sides are averaged and scaled to full scale at once. Sides in
  // opposite phase cancel.
  return (stereo[2 * frame] + stereo[2 * frame + 1]) / 65536.0;
}

}  // namespace

double IntegratedLoudness(const Frames& stereo, std::size_t first, std::size_t last, int rate) {
  last = std::min(last, stereo.size() / 2);
  if (last <= first) return -200.0;
  // K-weighted power of each 100 ms step, both sides summed.
  std::vector<double> steps;
  const std::size_t step = static_cast<std::size_t>(rate) / 10;
  for (int side = 0; side < 2; ++side) {
    // Fresh filters for each side, or the right would start with the left's history.
    auto [shelf, high_pass] = KWeighting(rate);
    std::size_t i = 0;
    // Only whole steps count, so a remainder under 100 ms is dropped.
    for (std::size_t f = first; f + step <= last; f += step, ++i) {
      double sum = 0.0;
      for (std::size_t n = f; n < f + step; ++n) {
        const double y = high_pass.Step(shelf.Step(stereo[2 * n + side] / 32768.0));
        sum += y * y;
      }
      // The left pass creates the entries and the right pass adds to them at the same index.
      if (side == 0) steps.push_back(0.0);
      steps[i] += sum / static_cast<double>(step);
    }
  }
  // Blocks of 400 ms overlapping by 75 %, then the absolute and the relative gate.
  std::vector<double> blocks;
  // Each block starts one step after the last, so ten steps give seven blocks. Under four steps
  // there are none, and the result is -200.
  for (std::size_t i = 0; i + 4 <= steps.size(); ++i) {
    blocks.push_back((steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]) / 4.0);
  }
  auto loudness = [](double power) { return -0.691 + 10.0 * std::log10(power); };
  auto gated_mean = [&](double threshold) {
    double sum = 0.0;
    int n = 0;
    for (double b : blocks) {
      if (b > 0.0 && loudness(b) > threshold) sum += b, ++n;
    }
    return n > 0 ? sum / n : 0.0;
  };
  const double ungated = gated_mean(-70.0);
  if (ungated <= 0.0) return -200.0;
  // The loudest block is never below the mean, so it passes this gate and the logarithm gets a
  // positive power.
  const double gated = gated_mean(loudness(ungated) - 10.0);
  return loudness(gated);
}

double SideRmsDb(const Frames& stereo, std::size_t first, std::size_t last, int side) {
  last = std::min(last, stereo.size() / 2);
  double sum = 0.0;
  for (std::size_t f = first; f < last; ++f) {
    const double v = stereo[2 * f + side] / 32768.0;
    sum += v * v;
  }
  const double mean = last > first ? sum / static_cast<double>(last - first) : 0.0;
  return mean > 0.0 ? 10.0 * std::log10(mean) : -200.0;
}

double BandRmsDb(const Frames& stereo, std::size_t first, std::size_t last, int side, double low_hz,
                 double high_hz, int rate) {
  last = std::min(last, stereo.size() / 2);
  std::vector<Biquad> chain;
  if (low_hz > 0.0) {
    for (const Biquad& b : Butterworth(low_hz, true, rate)) chain.push_back(b);
  }
  if (high_hz > 0.0) {
    for (const Biquad& b : Butterworth(high_hz, false, rate)) chain.push_back(b);
  }
  double sum = 0.0;
  for (std::size_t f = first; f < last; ++f) {
    double v = side < 0 ? Mono(stereo, f) : stereo[2 * f + side] / 32768.0;
    // Each section filters the output of the one before. The filters start from rest at `first`,
    // so their settling is part of the measured level.
    for (Biquad& b : chain) v = b.Step(v);
    sum += v * v;
  }
  const double mean = last > first ? sum / static_cast<double>(last - first) : 0.0;
  return mean > 0.0 ? 10.0 * std::log10(mean) : -200.0;
}

double PeakDb(const Frames& stereo, std::size_t first, std::size_t last) {
  last = std::min(last, stereo.size() / 2);
  int peak = 0;
  // Adding 0 makes the sample an int, in which -32768 has the magnitude 32768, exactly 0 dB.
  for (std::size_t i = 2 * first; i < 2 * last; ++i) peak = std::max(peak, std::abs(stereo[i] + 0));
  return peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -200.0;
}

double FundamentalHz(const Frames& stereo, std::size_t first, std::size_t count, double lowest,
                     double highest, int rate) {
  const std::size_t shortest = static_cast<std::size_t>(rate / highest);
  const std::size_t longest = static_cast<std::size_t>(std::ceil(rate / lowest)) + 1;
  if (count <= 2 * longest || first + count > stereo.size() / 2) return 0.0;
  // The largest index read below is window - 1 + longest + 1 = count - 1, the last sample of x.
  const std::size_t window = count - longest - 1;
  std::vector<double> x(count);
  for (std::size_t n = 0; n < count; ++n) x[n] = Mono(stereo, first + n);
  // The cumulative mean normalized difference, d'(lag).
  std::vector<double> d(longest + 2, 1.0), running_at(longest + 2, 0.0);
  double running = 0.0;
  for (std::size_t lag = 1; lag <= longest + 1; ++lag) {
    double sum = 0.0;
    for (std::size_t n = 0; n < window; ++n) {
      const double diff = x[n] - x[n + lag];
      sum += diff * diff;
    }
    running += sum;
    running_at[lag] = running;
    // The difference at this lag over the mean of those up to it. Pure silence gives 1.0 at every
    // lag, which ends as "nothing periodic".
    d[lag] = running > 0.0 ? sum * static_cast<double>(lag) / running : 1.0;
  }
  // The first dip under the threshold, else the deepest, refined by a parabola through the
  // plain differences (the normalized ones would pull it towards longer lags).
  std::vector<double> plain(longest + 2, 0.0);
  for (std::size_t lag = 1; lag <= longest + 1; ++lag) {
    plain[lag] = d[lag] * running_at[lag] / static_cast<double>(lag);
  }
  std::size_t best = 0;
  // Starting at 2 or above keeps best - 1 at a computed lag; the extra lag past `longest` serves
  // best + 1.
  for (std::size_t lag = std::max<std::size_t>(shortest, 2); lag <= longest; ++lag) {
    // Taking the first deep dip, not the deepest, avoids answering with a multiple of the period,
    // an octave or more too low.
    if (d[lag] < 0.15 && d[lag] <= d[lag - 1] && d[lag] <= d[lag + 1]) {
      best = lag;
      break;
    }
    if (best == 0 || d[lag] < d[best]) best = lag;
  }
  // If no lag was searched, best is still 0 and d[0] is 1.0, so this returns 0 as well.
  if (d[best] > 0.5) return 0.0;
  const double a = plain[best - 1], b = plain[best], c = plain[best + 1];
  const double denominator = a - 2.0 * b + c;
  // The parabola's lowest point leans to the smaller neighbour: a = 4, b = 1, c = 2 gives 0.5 * 2
  // / 4 = 0.25 of a lag later.
  const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
  return rate / (static_cast<double>(best) + shift);
}

Peak PeakNear(const Frames& stereo, std::size_t first, std::size_t count, double near_hz,
              double cents, int rate) {
  // The inner min keeps the unsigned subtraction from wrapping when `first` lies past the end;
  // count is then 0.
  count = std::min(count, stereo.size() / 2 - std::min(first, stereo.size() / 2));
  std::vector<double> x(count);
  for (std::size_t n = 0; n < count; ++n) {
    const double hann =
        0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(n) / static_cast<double>(count));
    x[n] = hann * Mono(stereo, first + n);
  }
  // The power at one frequency (Goertzel's recurrence).
  auto magnitude = [&](double hz) {
    const double coefficient = 2.0 * std::cos(2.0 * kPi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x) {
      const double s0 = v + coefficient * s1 - s2;
      s2 = s1, s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  };
  // A coarse scan in steps of 2 cents, then halving steps around the best.
  double best = near_hz, best_mag = -1.0;
  for (double c = -cents; c <= cents; c += 2.0) {
    const double hz = near_hz * std::exp2(c / 1200.0);
    const double m = magnitude(hz);
    // Starting from -1, the first probe is always taken even at zero power. Ties keep the earlier
    // one, so silence yields the lowest frequency scanned, with power 0.
    if (m > best_mag) best = hz, best_mag = m;
  }
  // Steps of 1, 0.5, 0.25, 0.125 and 0.0625 cents close the 2-cent gaps of the coarse scan.
  for (double step = 1.0; step > 0.05; step /= 2.0) {
    for (double c : {-step, step}) {
      const double hz = best * std::exp2(c / 1200.0);
      const double m = magnitude(hz);
      if (m > best_mag) best = hz, best_mag = m;
    }
  }
  return {best, best_mag};
}

double Cents(double hz, double reference_hz) {
  return 1200.0 * std::log2(hz / reference_hz);
}

double NearestNoteHz(double hz) {
  // Rounds to whole semitones from 440: 460 Hz lies 0.77 semitones above, rounds to 1 and gives
  // 466.16 Hz.
  return 440.0 * std::exp2(std::round(12.0 * std::log2(hz / 440.0)) / 12.0);
}

}  // namespace song_test
