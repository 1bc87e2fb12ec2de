#include "instruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "dsp.h"

namespace songmaker {
namespace {

// Drums are played at fixed notes, so they are synthesized at those notes' rates.
const double kDrumRate = RateOfPeriod(PeriodOfNote(kKick.fixed_note));
const double kMetalRate = RateOfPeriod(PeriodOfNote(kClosedHat.fixed_note));

std::size_t Samples(double seconds, double rate) {
  return static_cast<std::size_t>(seconds * rate) & ~std::size_t{1};
}

Sample Make(const std::string& name, const Signal& s, int volume, std::size_t loop_start = 0,
            std::size_t loop_length = 0) {
  return Sample{name, ToEightBit(s), volume, static_cast<int>(loop_start),
                static_cast<int>(loop_length)};
}

Sample Kick() {
  const double rate = kDrumRate;
  Signal s(Samples(0.42, rate));
  Noise noise(0x1234567u);
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double freq = 46.0 + 130.0 * std::exp(-t / 0.028);  // the falling thump
    phase += 2.0 * kPi * freq / rate;
    const double body = std::sin(phase) * std::exp(-t / 0.2);
    const double click = 0.3 * noise.Next() * std::exp(-t / 0.0015);
    s[i] = std::tanh(1.8 * (body + click));
  }
  Fade(s, 8, Samples(0.04, rate));
  return Make("kick", s, 64);
}

Sample Snare() {
  const double rate = kDrumRate;
  Signal rattle(Samples(0.3, rate));
  Noise noise(0xBADC0DEu);
  for (double& v : rattle) v = noise.Next();
  rattle = HighPass(rattle, rate, 1500.0);
  Signal s(rattle.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tone = 0.6 * std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.04) +
                        0.3 * std::sin(2.0 * kPi * 330.0 * t) * std::exp(-t / 0.025);
    s[i] = std::tanh(1.4 * (tone + 0.9 * rattle[i] * std::exp(-t / 0.085)));
  }
  Fade(s, 6, Samples(0.05, rate));
  return Make("snare", s, 64);
}

// Six detuned square waves, the classic drum-machine metal, with a little noise on top.
Signal Metal(double seconds, double decay, double noise_share, std::uint32_t seed) {
  const double rate = kMetalRate;
  constexpr std::array<double, 6> kFreqs = {410.6, 608.8, 739.2, 1045.4, 1080.0, 1600.0};
  Noise noise(seed);
  Signal s(Samples(seconds, rate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double metal = 0.0;
    for (double f : kFreqs) metal += std::sin(2.0 * kPi * f * t) >= 0.0 ? 1.0 : -1.0;
    s[i] = ((1.0 - noise_share) * metal / 6.0 + noise_share * noise.Next()) * std::exp(-t / decay);
  }
  s = HighPass(HighPass(s, rate, 5000.0), rate, 3000.0);
  Fade(s, 4, Samples(std::min(0.1, seconds / 3.0), rate));
  return s;
}

Sample Tom() {
  const double rate = kDrumRate;
  Signal s(Samples(0.45, rate));
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2.0 * kPi * (120.0 + 70.0 * std::exp(-t / 0.05)) / rate;
    s[i] = std::tanh(1.5 * std::sin(phase) * std::exp(-t / 0.14));
  }
  Fade(s, 8, Samples(0.05, rate));
  return Make("tom", s, 64);
}

// A pitched sound made of whole cycles of `cycle` samples: `attack_cycles` cycles that change
// from the first timbre to the sustained one, then `loop_cycles` cycles that repeat. `wave`
// gives the value at sample n for a progress u through the attack (0..1, 1 from the loop on);
// the loop is seamless as long as wave(n, 1) repeats every loop length.
Sample Periodic(const std::string& name, int volume, std::size_t cycle, std::size_t attack_cycles,
                std::size_t loop_cycles, const std::function<double(std::size_t, double)>& wave) {
  const std::size_t attack = cycle * attack_cycles, loop = cycle * loop_cycles;
  Signal s(attack + loop);
  for (std::size_t n = 0; n < s.size(); ++n) {
    const double u = n < attack ? static_cast<double>(n) / static_cast<double>(attack) : 1.0;
    s[n] = wave(n, u);
  }
  Fade(s, 24, 0);
  return Make(name, s, volume, attack, loop);
}

// Moves from `from` to `to` as u goes 0..1, fast at first, arriving smoothly.
double Glide(double from, double to, double u) {
  return to + (from - to) * std::pow(1.0 - u, 3);
}

// How much of harmonic h passes a soft low-pass at harmonic `cutoff`.
double Soft(double h, double cutoff) {
  return 1.0 / std::sqrt(1.0 + std::pow(h / cutoff, 4));
}

Sample Bass() {
  constexpr std::size_t kCycle = 128;
  return Periodic("bass", 64, kCycle, 24, 1, [](std::size_t n, double u) {
    const double cutoff = Glide(28.0, 4.5, u), level = Glide(1.0, 0.72, u);
    double v = 0.0;
    for (int h = 1; h < 64; ++h) {
      const double odd = h % 2 == 1 ? 1.0 : 0.6;  // a little hollow, between saw and square
      v += odd * Soft(h, cutoff) / h * std::sin(2.0 * kPi * h * static_cast<double>(n) / kCycle);
    }
    return level * v;
  });
}

Sample Lead() {
  constexpr std::size_t kCycle = 32, kLoopCycles = 128;
  return Periodic("lead", 64, kCycle, 48, kLoopCycles, [](std::size_t n, double u) {
    // A pulse whose width sways once per loop: the cycle stays 32 samples, the timbre moves.
    const double x = static_cast<double>(n) / kCycle;
    const double width = 0.3 + 0.12 * std::sin(2.0 * kPi * x / kLoopCycles);
    const double cutoff = Glide(15.0, 6.0, u), level = Glide(1.0, 0.8, u);
    double v = 0.0;
    for (int h = 1; h < 16; ++h) {
      v += Soft(h, cutoff) / h *
           (std::sin(2.0 * kPi * h * x) - std::sin(2.0 * kPi * h * (x + width)));
    }
    return level * v;
  });
}

Sample Arp() {
  constexpr std::size_t kCycle = 32;
  return Periodic("chord arpeggio", 64, kCycle, 40, 1, [](std::size_t n, double u) {
    const double x = static_cast<double>(n) / kCycle;
    const double cutoff = Glide(13.0, 4.0, u), level = Glide(1.0, 0.6, u);
    double v = 0.0;
    for (int h = 1; h < 16; h += 2) v += Soft(h, cutoff) / h * std::sin(2.0 * kPi * h * x);
    return level * v;
  });
}

// A chord in just intonation, so all its notes fit one loop exactly; each note is two saws a
// cycle apart over the loop, which beat slowly like a chorus.
Sample Pad(const char* name, const std::array<int, 5>& cycles_in_loop) {
  constexpr std::size_t kLoop = 5120;  // the root (80 cycles in the loop) has 64 samples a cycle
  constexpr std::array<double, 5> kLevel = {0.6, 1.0, 0.75, 0.75, 0.45};
  return Periodic(std::string("chord ") + name, 48, kLoop, 2, 1, [&](std::size_t n, double u) {
    const double t = static_cast<double>(n) / kLoop;
    const double cutoff = Glide(20.0, 7.0, u), level = Glide(1.0, 0.6, u);
    double v = 0.0;
    for (std::size_t k = 0; k < cycles_in_loop.size(); ++k) {
      for (int detune = 0; detune < 2; ++detune) {
        const int c = cycles_in_loop[k] + detune;
        const double offset = 0.13 * static_cast<double>(k) + 0.37 * detune;
        for (int h = 1; h * c < static_cast<int>(kLoop) / 2; ++h) {
          v += kLevel[k] * Soft(h, cutoff) / std::pow(h, 1.3) *
               std::sin(2.0 * kPi * (h * c * t + offset));
        }
      }
    }
    return level * v;
  });
}

}  // namespace

std::vector<Sample> SynthesizeInstruments() {
  return {
      Kick(),
      Snare(),
      Make("closed hat", Metal(0.09, 0.02, 0.4, 0x51u), 64),
      Make("open hat", Metal(0.5, 0.15, 0.4, 0x52u), 64),
      Make("crash", Metal(1.6, 0.5, 0.7, 0x53u), 64),
      Tom(),
      Bass(),
      Lead(),
      Arp(),
      Pad("minor", {40, 80, 96, 120, 160}),   // 1/2 : 1 : 6/5 : 3/2 : 2 of the root
      Pad("major", {40, 80, 100, 120, 160}),  // 1/2 : 1 : 5/4 : 3/2 : 2 of the root
  };
}

}  // namespace songmaker
