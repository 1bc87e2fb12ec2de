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

// The nearest even whole number: sample lengths and loops are counted in words.
std::size_t Even(double samples) {
  return 2 * static_cast<std::size_t>(std::lround(samples / 2.0));
}

// A row lasts 6 ticks of 20 ms; a sample played at `rate` moves this far in one.
std::size_t RowSamples(double rate) {
  return static_cast<std::size_t>(std::lround(0.12 * rate));
}

Sample Make(const std::string& name, const Signal& s, int volume, std::size_t loop_start = 0,
            std::size_t loop_length = 0) {
  return Sample{name, ToEightBit(s), volume, static_cast<int>(loop_start),
                static_cast<int>(loop_length)};
}

Signal Normalized(Signal s) {
  double peak = 0.0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  if (peak > 0.0) {
    for (double& v : s) v /= peak;
  }
  return s;
}

// Adds `part` times `gain` into `into` from sample `at` on, lengthening `into` as needed.
void MixIn(Signal& into, const Signal& part, std::size_t at, double gain) {
  if (into.size() < at + part.size()) into.resize(at + part.size(), 0.0);
  for (std::size_t i = 0; i < part.size(); ++i) into[at + i] += gain * part[i];
}

// `drive` pushes the body into the tanh's knee: harder is louder for the same peak.
Signal Kick(double rate, double drive = 1.8) {
  Signal s(Samples(0.42, rate));
  Noise noise(0x1234567u);
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The falling thump, punching at 60-120 Hz and ending at 42 Hz, under the bass's lowest A.
    const double freq = 42.0 + 120.0 * std::exp(-t / 0.035);
    phase += 2.0 * kPi * freq / rate;
    const double body = std::sin(phase) * std::exp(-t / 0.12);
    const double click = 0.3 * noise.Next() * std::exp(-t / 0.0015);
    s[i] = std::tanh(drive * (body + click));
  }
  Fade(s, 8, Samples(0.04, rate));
  return s;
}

Signal Snare(double rate) {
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
  return s;
}

// The snare's first tenth of a second, closed quickly: a ghost note.
Signal GhostSnare() {
  Signal s = Snare(kDrumRate);
  s.resize(Samples(0.1, kDrumRate));
  Fade(s, 0, Samples(0.04, kDrumRate));
  return s;
}

// Six detuned square waves, the classic drum-machine metal, with a little noise on top.
Signal Metal(double seconds, double decay, double noise_share, std::uint32_t seed,
             double rate = kMetalRate) {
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

Signal ClosedHat() {
  return Metal(0.12, 0.035, 0.45, 0x51u);
}
Signal OpenHat() {
  return Metal(0.5, 0.2, 0.45, 0x52u);
}
Signal Crash(double rate = kMetalRate) {
  return Metal(1.6, 0.4, 0.7, 0x53u, rate);  // 35 dB down by its end: it rings out
}

// A hat on the kick's channel would cut the kick short, so the hat that follows a kick a row
// later is part of the kick's own sample. The gains are the pattern's volumes for the two.
Signal KickWithHat() {
  Signal s = Normalized(Kick(kMetalRate, 3.0));
  MixIn(s, Normalized(ClosedHat()), RowSamples(kMetalRate), 52.0 / 64.0);
  return s;
}

// The hit that opens a phrase of the climax: kick and snare struck together, on the one channel
// the drums have, and the hat of the strobe's next row in their tail.
Signal KickSnareWithHat() {
  Signal s = Normalized(Kick(kMetalRate, 3.0));
  MixIn(s, Normalized(Snare(kMetalRate)), 0, 0.8);
  MixIn(s, Normalized(ClosedHat()), RowSamples(kMetalRate), 52.0 / 64.0);
  // The open hat two rows on always cuts it: what would follow is left out.
  s.resize(Samples(0.26, kMetalRate));
  Fade(s, 0, Samples(0.02, kMetalRate));
  return s;
}

Signal Tom() {
  const double rate = kDrumRate;
  Signal s(Samples(0.45, rate));
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2.0 * kPi * (120.0 + 70.0 * std::exp(-t / 0.05)) / rate;
    s[i] = std::tanh(1.5 * std::sin(phase) * std::exp(-t / 0.14));
  }
  Fade(s, 8, Samples(0.05, rate));
  return s;
}

// Samples a cycle for a pitched sound tuned to A440: a note written as C-2 plays the sample at
// 8287 Hz and should sound the C of octave 2 + octave_shift. (libxmp plays the notes of the
// period table in equal temperament; players that take the table's rounded periods as they are
// play some notes up to 6 cents sharp.)
double CycleOf(const Instrument& inst) {
  const double c = 440.0 * std::exp2((12.0 * (2 + inst.octave_shift) - 57.0) / 12.0);
  return RateOfPeriod(PeriodOfNote(12)) / c;
}

// A pitched sound: an attack of about `attack_cycles` cycles that changes from the first timbre
// to the sustained one, then a loop of exactly `loop_cycles` cycles that repeats. A cycle of the
// tuning is seldom a whole number of samples, but the loop of many cycles is, to within a cent.
// `wave` gives the value at x cycles from the start for a progress u through the attack (0..1,
// 1 from the loop on); the loop is seamless as long as wave(x, 1) repeats every loop_cycles.
Sample Periodic(const std::string& name, int volume, double cycle, double attack_cycles,
                int loop_cycles, const std::function<double(double, double)>& wave) {
  const std::size_t loop = Even(loop_cycles * cycle);
  const double exact = static_cast<double>(loop) / loop_cycles;
  const std::size_t attack = Even(attack_cycles * exact);
  Signal s(attack + loop);
  for (std::size_t n = 0; n < s.size(); ++n) {
    const double u = n < attack ? static_cast<double>(n) / static_cast<double>(attack) : 1.0;
    s[n] = wave(static_cast<double>(n) / exact, u);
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
  const double r = h / cutoff, r2 = r * r;
  return 1.0 / std::sqrt(1.0 + r2 * r2);
}

Sample Bass() {
  return Periodic("bass", 64, CycleOf(kBass), 24, 16, [](double x, double u) {
    // Bright enough through the attack and after it that its notes are heard on small speakers.
    const double cutoff = Glide(28.0, 9.0, u), level = Glide(1.0, 0.75, u);
    double v = 0.0;
    for (int h = 1; h < 64; ++h) {
      const double odd = h % 2 == 1 ? 1.0 : 0.6;  // a little hollow, between saw and square
      v += odd * Soft(h, cutoff) / h * std::sin(2.0 * kPi * h * x);
    }
    return level * v;
  });
}

// A saw with a pulse whose width sways once per loop: bright, every harmonic the sample holds
// (15) within a few dB of a saw's, and the timbre moves while the pitch stays.
Sample Lead() {
  constexpr int kLoopCycles = 128;
  return Periodic("lead", 64, CycleOf(kLead), 48, kLoopCycles, [](double x, double u) {
    const double width = 0.3 + 0.12 * std::sin(2.0 * kPi * x / kLoopCycles);
    const double cutoff = Glide(40.0, 24.0, u), level = Glide(1.0, 0.85, u);
    double v = 0.0;
    for (int h = 1; h < 16; ++h) {
      const double saw = std::sin(2.0 * kPi * h * x);
      const double pulse = std::sin(2.0 * kPi * h * x) - std::sin(2.0 * kPi * h * (x + width));
      // The top three, 6 dB down: played high they fold back as images above 16 kHz.
      const double top = h >= 13 ? 0.5 : 1.0;
      v += top * Soft(h, cutoff) / h * (0.7 * saw + 0.45 * pulse);
    }
    return level * v;
  });
}

// The climax's second colour: hollow and nasal, odd harmonics first and a horn's bump around
// the seventh, brighter still as the note opens.
// `harmonics` is all the sample can hold: 15 at 32 samples a cycle, 7 an octave up at 16.
Sample Horn(const char* name, const Instrument& inst, int harmonics) {
  constexpr int kLoopCycles = 128;
  return Periodic(name, 64, CycleOf(inst), 64, kLoopCycles, [=](double x, double u) {
    const double bump = Glide(2.2, 1.4, u), level = Glide(1.0, 0.85, u);
    double v = 0.0;
    for (int h = 1; h <= harmonics; ++h) {
      const double odd = h % 2 == 1 ? 1.0 : 0.45;
      const double formant = 1.0 + bump * std::exp(-std::pow((h - 7.0) / 2.5, 2.0));
      v += odd * formant / h * std::sin(2.0 * kPi * h * x);
    }
    return level * v;
  });
}

Sample Arp() {
  return Periodic("chord arpeggio", 64, CycleOf(kArp), 40, 64, [](double x, double u) {
    const double cutoff = Glide(16.0, 8.0, u), level = Glide(1.0, 0.6, u);
    double v = 0.0;
    for (int h = 1; h < 16; h += 2) v += Soft(h, cutoff) / h * std::sin(2.0 * kPi * h * x);
    return level * v;
  });
}

// A chord whose notes all fit one loop of 492 root cycles: at that length whole numbers of
// cycles come within half a cent of equal temperament for the octave below, the thirds, the
// fifth and the octave. Each note has a quiet partner one cycle a loop higher, a slow and
// gentle chorus (once in six seconds) that never cancels the note.
Sample Pad(const char* name, int third) {
  constexpr int kRootCycles = 492;
  const std::array<int, 5> semitones = {-12, 0, third, 7, 12};
  constexpr std::array<double, 5> kLevel = {0.6, 1.0, 0.75, 0.75, 0.45};
  std::array<int, 5> cycles{};
  for (std::size_t k = 0; k < cycles.size(); ++k) {
    cycles[k] = static_cast<int>(std::lround(kRootCycles * std::exp2(semitones[k] / 12.0)));
  }
  const double top = CycleOf(kMinorPad) * kRootCycles / 2.0;  // harmonics up to the sample's
  std::vector<double> falloff(static_cast<std::size_t>(top / cycles[0]) + 2);
  for (std::size_t h = 1; h < falloff.size(); ++h) falloff[h] = std::pow(h, -1.3);
  return Periodic(std::string("chord ") + name, 48, CycleOf(kMinorPad), 160, kRootCycles,
                  [=](double x, double u) {
                    const double t = x / kRootCycles;  // through the loop, 0..1
                    const double cutoff = Glide(24.0, 10.0, u), level = Glide(1.0, 0.6, u);
                    double v = 0.0;
                    for (std::size_t k = 0; k < cycles.size(); ++k) {
                      for (int partner = 0; partner < 2; ++partner) {
                        const int c = cycles[k] + partner;
                        const double gain = kLevel[k] * (partner == 0 ? 1.0 : 0.15);
                        const double offset = 0.13 * static_cast<double>(k) + 0.37 * partner;
                        for (int h = 1; h * c < top; ++h) {
                          v += gain * Soft(h, cutoff) * falloff[static_cast<std::size_t>(h)] *
                               std::sin(2.0 * kPi * (h * c * t + offset));
                        }
                      }
                    }
                    return level * v;
                  });
}

// A chord on `root_hz` (its octave below, third, fifth and octave, each with a partner a hair
// sharp for the pads' chorus) that opens with a crash, for one bar. At half the hats' rate the
// crash keeps its sound up to 7 kHz, where the hats above it take over, in half the bytes.
Signal CrashPad(double root_hz, int third) {
  const double rate = RateOfPeriod(PeriodOfNote(kMinorCrashPad.fixed_note));
  const std::array<int, 5> semitones = {-12, 0, third, 7, 12};
  constexpr std::array<double, 5> kLevel = {0.6, 1.0, 0.75, 0.75, 0.45};
  Signal pad(Samples(1.6, rate));
  for (std::size_t k = 0; k < semitones.size(); ++k) {
    const double f = root_hz * std::exp2(semitones[k] / 12.0);
    for (int partner = 0; partner < 2; ++partner) {
      const double hz = f * (1.0 + partner / 492.0);
      const double gain = kLevel[k] * (partner == 0 ? 1.0 : 0.15);
      const double offset = 0.13 * static_cast<double>(k) + 0.37 * partner;
      for (int h = 1; h * hz < 0.45 * rate; ++h) {
        const double w = 2.0 * kPi * h * hz / rate, falloff = std::pow(h, -1.3);
        for (std::size_t n = 0; n < pad.size(); ++n) {
          // The pads' attack: 160 root cycles from bright to mellow.
          const double u = std::min(1.0, static_cast<double>(n) / rate * root_hz / 160.0);
          pad[n] += gain * Soft(h, Glide(24.0, 10.0, u)) * falloff * Glide(1.0, 0.6, u) *
                    std::sin(w * static_cast<double>(n) + 2.0 * kPi * offset);
        }
      }
    }
  }
  // Pressed gently into a tanh, nearer the loudness of the arpeggios that follow it.
  Signal s = Normalized(pad);
  for (double& v : s) v = std::tanh(2.0 * v);
  Fade(s, 24, Samples(0.25, rate));
  MixIn(s, Normalized(Crash(rate)), 0, 0.45);
  return s;
}

}  // namespace

std::vector<Sample> SynthesizeInstruments() {
  return {
      Make("kick", Kick(kDrumRate), 64),
      // Played at its own volume when retriggered; every other snare sets its volume.
      Make("snare", Snare(kDrumRate), 50),
      Make("closed hat", ClosedHat(), 64),
      Make("open hat", OpenHat(), 64),
      Make("chord Am and crash", CrashPad(110.0, 3), 64),
      Make("tom", Tom(), 64),
      Bass(),
      Lead(),
      Arp(),
      Pad("minor", 3),
      Pad("major", 4),
      Make("kick and hat", KickWithHat(), 64),
      Horn("lead horn", kHorn, 15),
      Make("ghost snare", GhostSnare(), 18),
      Make("kick and hat+snare", KickSnareWithHat(), 64),
      Make("chord C and crash", CrashPad(110.0 * std::exp2(3.0 / 12.0), 4), 64),
      Horn("lead horn high", kHighHorn, 7),
  };
}

}  // namespace songmaker
