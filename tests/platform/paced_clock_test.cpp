#include "platform/paced_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using platform::Ticks;
constexpr Ticks kMs = platform::kTicksPerSecond / 1000;

// The host's clock as a test has it: a sleep is over at once.
struct HostClock final : platform::Clock {
  Ticks Now() const override { return now; }
  void Spend(Ticks) override {}
  void SleepUntil(Ticks t) override { now = std::max(now, t); }
  void Interrupt() override {}
  bool IsVirtual() const override { return false; }
  Ticks now = 0;
};

// The clock's time moves by the machine's work and waits alone; a wait ends once the host's
// clock, or the reference followed, has reached it; a reference that stalls is let go until it
// moves again; one that cannot say is given up for the host's clock.
TEST(PacedClock, WaitsForWhatItFollowsAndNeverHangsOnIt) {
  struct Case {
    const char* name;
    // The reference's moment at a host time (unset: it cannot say).
    std::optional<Ticks> (*reference)(Ticks host);
    Ticks wait_to;
    Ticks host_least, host_most;  // where the host's clock stands once the wait is over
  };
  const Case cases[] = {
      {"the host's clock", nullptr, 100 * kMs, 100 * kMs, 101 * kMs},
      {"a sound 50 ms behind the host",
       [](Ticks h) -> std::optional<Ticks> { return h - 50 * kMs; }, 100 * kMs, 150 * kMs,
       151 * kMs},
      {"a sound that does not start for 3 s",
       [](Ticks h) -> std::optional<Ticks> { return std::max<Ticks>(h - 3000 * kMs, 0) - kMs; },
       100 * kMs, 1000 * kMs, 1102 * kMs},
      {"an output gone", [](Ticks) -> std::optional<Ticks> { return std::nullopt; }, 100 * kMs,
       100 * kMs, 101 * kMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostClock host;
    platform::PacedClock clock(host, 0);
    if (c.reference) clock.FollowReference([&host, &c] { return c.reference(host.now); });
    clock.Spend(25);
    EXPECT_EQ(clock.Now(), 25) << "work costs its own time";
    clock.SleepUntil(c.wait_to);
    EXPECT_EQ(clock.Now(), c.wait_to);
    EXPECT_GE(host.now, c.host_least);
    EXPECT_LE(host.now, c.host_most);
  }
}

TEST(PacedClock, AStalledSoundIsFollowedAgainOnceItMoves) {
  HostClock host;
  platform::PacedClock clock(host, 0);
  std::optional<Ticks> plays_from;  // the host's time the sound begins to move at, from 5 ms
  clock.FollowReference(
      [&]() -> std::optional<Ticks> { return plays_from ? 5 * kMs + host.now - *plays_from : 0; });
  clock.SleepUntil(10 * kMs);
  EXPECT_GE(host.now, 1000 * kMs) << "let go after a second";
  const Ticks let_go = host.now;
  clock.SleepUntil(20 * kMs);
  EXPECT_LE(host.now, let_go + 11 * kMs) << "on the host's clock meanwhile";
  plays_from = host.now;
  clock.SleepUntil(30 * kMs);
  EXPECT_EQ(clock.Now(), 30 * kMs);
  EXPECT_GE(host.now, *plays_from + 25 * kMs) << "the machine waits for the sound again";
  EXPECT_LE(host.now, *plays_from + 26 * kMs);
}

}  // namespace
