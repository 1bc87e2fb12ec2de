// A seek or a start to a position the song never reaches lands where the song starts over, as a
// recording of it ends there, and the status line says so; the native runner (window, terminal)
// and the page's session alike. A song of one position and 64 empty rows, in virtual time.
#include <gtest/gtest.h>

#include <string>

#include "host/runner/program_runner.h"
#include "host/session/clocked_session.h"
#include "host/viewer/status_line.h"
#include "music/kit_options.h"
#include "tests/support/mod_writer.h"

namespace {

// The page's clock as the page has it, in a test: time moves as in virtual time.
class PageClock final : public host::HostClock {
 public:
  explicit PageClock(platform::Ticks from) : now_(from) {}
  platform::Ticks Now() const override { return now_; }
  void Spend(platform::Ticks cost) override { now_ += cost; }
  void SleepUntil(platform::Ticks t) override {
    if (!interrupted_ && t > now_) now_ = t;
  }
  void Interrupt() override { interrupted_ = true; }
  bool IsVirtual() const override { return false; }
  void Pause() override {}
  void Resume() override {}

 private:
  platform::Ticks now_;
  bool interrupted_ = false;
};

// Seeks on by one a second into the run (unless started at the target), then keeps the first
// refresh after landing and what the status line said then.
struct Watch final : host::RefreshSink {
  void OnRefresh(const host::Refresh& r) override {
    const host::ViewerStatus status = session->Status();
    if (seek_at_second && !asked && r.time >= platform::kTicksPerSecond) {
      session->SeekBy(+1);
      asked = true;
    } else if (status.arrivals > 0 && landed_loops < 0) {
      landed_loops = r.tags.loops;
      landed_position = r.tags.position;
      unreached = status.unreached;
      line.Update(status, host::StatusLine::Clock::now());
      said = line.text();
      session->RequestStop();
    }
  }
  host::Session* session = nullptr;
  bool seek_at_second = false;
  bool asked = false;
  int landed_loops = -1, landed_position = -1, unreached = -1;
  host::StatusLine line;
  std::string said;
};

struct Case {
  const char* name;
  bool page;  // the page's session, else the native runner
  int start;  // -1: from the start, then on by one a second in
};

class UnreachedSeek : public ::testing::TestWithParam<Case> {};

TEST_P(UnreachedSeek, LandsWhereTheSongStartsOverAndSaysSo) {
  const Case c = GetParam();
  const modwriter::TempDir dir;
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = dir.Write("one.mod", modwriter::ModSong().Bytes());
  music::ConfigureKit(kit);
  Watch watch;
  watch.seek_at_second = c.start < 0;
  platform::MachineConfig config;
  config.virtual_time = true;
  if (c.page) {
    host::ClockedSession page(
        {}, [](platform::Ticks from) { return std::make_unique<PageClock>(from); });
    watch.session = &page;
    page.display().AddOutput(&watch);
    if (c.start >= 0) page.StartAt(c.start);
    page.Run();
  } else {
    host::ProgramRunner runner(config);
    watch.session = &runner;
    runner.display().AddOutput(&watch);
    if (c.start >= 0) runner.StartAt(c.start);
    runner.Run();
  }
  music::ConfigureKit({});
  const int target = c.start < 0 ? 1 : c.start;
  EXPECT_EQ(watch.landed_loops, 1) << "lands at the song's first start over";
  EXPECT_EQ(watch.landed_position, 0);
  EXPECT_EQ(watch.unreached, target);
  EXPECT_TRUE(watch.said.starts_with("the song started over without reaching position " +
                                     std::to_string(target) + " - position 0 row 0"))
      << watch.said;
}

INSTANTIATE_TEST_SUITE_P(Hosts, UnreachedSeek,
                         ::testing::Values(Case{"NativeStart", false, 20},
                                           Case{"NativeSeekOn", false, -1},
                                           Case{"PageStart", true, 2},
                                           Case{"PageSeekOn", true, -1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
