// Every output honours every setting the outputs share, each through its real entry point with
// the session made as main makes it: the window (PlayInWindow on SDL's off-screen video driver),
// the terminal in each of its kinds of graphics (PlayInTerminal on a pseudo-terminal), each kind
// of recording (as main records) and the page (its exported entry points, built natively), each
// run with and without gentle, a start position, no sound and unpaced frames. One table: an
// output and a setting, and what the output shows with the setting against what it shows
// without it. On the presentation's own song, over a fraction of a second of it: the live
// outputs on a test clock that moves as virtual time does and waits for the output to have
// drawn each refresh, so that every refresh is drawn and two runs can be told apart exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "host/app/play.h"
#include "host/app/session_settings.h"
#include "host/runner/program_runner.h"
#include "tests/host/web/fake_worker.h"
#include "tests/support/mod_writer.h"

extern "C" {
int vilkuset_run(int virtual_time, int last_refresh, const char* song, int sound, int seek_to,
                 int gentle, int start);
void vilkuset_stop();
const uint8_t* vilkuset_take_frame();
double vilkuset_frame_info(int what);
}

namespace {

namespace fs = std::filesystem;

// The strobe runs from position 17 on; the third plasma, whose frames cost what they write, at 14.
constexpr int kStrobe = 18;
constexpr int kPlasma = 14;
// Refreshes a live output draws, a recording holds as many; the gentle stage calms once more
// than three flashes have come within a second.
constexpr int64_t kRefreshesDrawn = 24;
constexpr int64_t kRefreshesGently = 80;

uint64_t Digest(const void* data, size_t size, uint64_t digest = 1469598103934665603ull) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  return digest;
}

// What an output showed: each refresh it drew (by number) and a digest of it, or of a
// recording's bytes; the song position of the first picture; how many times the host's sound
// output was asked for.
struct Shown {
  std::map<int64_t, uint64_t> drawn;
  int first_position = -1;
  int devices_asked = 0;

  void Draw(int64_t number, int position, uint64_t digest) {
    if (first_position < 0) first_position = position;
    drawn[number] = digest;
  }
};

// Whether the two showed the same on every refresh both drew (at least one).
bool SameOnCommonRefreshes(const Shown& a, const Shown& b) {
  int common = 0;
  for (const auto& [number, digest] : a.drawn) {
    const auto other = b.drawn.find(number);
    if (other == b.drawn.end()) continue;
    ++common;
    if (other->second != digest) return false;
  }
  EXPECT_GT(common, 0) << "the two runs drew no refresh in common";
  return common > 0;
}

// The options a test run is made from, as the command line would give them.
struct Asked {
  bool gentle = false;
  std::optional<int> start;
  music::SoundChoice sound = music::SoundChoice::kNone;
  std::optional<double> frames_per_second;
  int64_t refreshes = kRefreshesDrawn;  // how many the run shows
};

// Between the machine and the output drawing on its own thread: the machine waits at its next
// clock call until the output has drawn the newest refresh (or a second has gone by). On the
// runner's display chain before the output's sinks, it is told of each refresh first.
class Lockstep final : public host::RefreshSink {
 public:
  void OnRefresh(const host::Refresh& refresh) override { latest_ = refresh.number; }
  void Drawn(int64_t number) {
    {
      std::lock_guard lock(lock_);
      drawn_ = std::max(drawn_.load(), number);
    }
    woken_.notify_all();
  }
  void Wait() {
    if (drawn_.load() >= latest_.load()) return;
    std::unique_lock lock(lock_);
    woken_.wait_for(lock, std::chrono::seconds(1), [&] { return drawn_.load() >= latest_.load(); });
  }

 private:
  std::atomic<int64_t> latest_{-1}, drawn_{-1};
  std::mutex lock_;
  std::condition_variable woken_;
};

// A clock that moves as virtual time does but is the host's own, as a real-time run has it (the
// kit then opens the host's sound output, unless told there is none), and keeps in step with
// the output.
class LockstepClock final : public platform::Clock {
 public:
  LockstepClock(platform::Ticks from, Lockstep& step) : now_(from), step_(step) {}
  platform::Ticks Now() const override { return now_; }
  void Spend(platform::Ticks cost) override {
    step_.Wait();
    now_ += cost;
  }
  void SleepUntil(platform::Ticks t) override {
    step_.Wait();
    if (t > now_) now_ = t;
  }
  void Interrupt() override {}
  bool IsVirtual() const override { return false; }

 private:
  platform::Ticks now_;
  Lockstep& step_;
};

// The session's settings as main makes them from `asked`, with the kit counting the host's
// sound outputs asked for and the machine on the lockstep clock.
host::SessionSettings AsMainMakesThem(const Asked& asked, Shown& shown, Lockstep& step) {
  host::Options options;
  options.gentle = asked.gentle;
  options.start = asked.start;
  options.sound = asked.sound;
  options.frames_per_second = asked.frames_per_second;
  options.song = VILKUSET_SONG;
  host::SessionSettings settings = host::SessionSettingsFor(options);
  settings.kit->host_device =
      [&shown](const music::DeviceRequest&) -> std::unique_ptr<music::SoundDevice> {
    ++shown.devices_asked;
    return nullptr;  // none here: the kit goes on silent
  };
  settings.machine.clock = [&step](platform::Ticks from) {
    return std::make_unique<LockstepClock>(from, step);
  };
  return settings;
}

// Played as main plays: host::Play with the output chosen, the run in step with the output's
// drawing and stopped once it has drawn `asked.refreshes`.
void PlayAsMain(host::PlayChoice choice, const Asked& asked, Shown& shown) {
  Lockstep step;
  host::ProgramRunner* runner = nullptr;
  choice.made = [&](host::ProgramRunner& made) {
    runner = &made;
    made.display().AddOutput(&step);
  };
  choice.window.shown = choice.terminal.shown = [&](const host::Frame& frame) {
    uint64_t digest = Digest(frame.pixels.data(), frame.pixels.size());
    digest = Digest(frame.dac.data(), sizeof frame.dac, digest);
    shown.Draw(frame.number, frame.tags.position, digest);
    if (static_cast<int64_t>(shown.drawn.size()) == asked.refreshes) runner->RequestStop();
    step.Drawn(frame.number);
  };
  EXPECT_EQ(host::Play(choice, AsMainMakesThem(asked, shown, step), {}), 0);
}

Shown Window(const Asked& asked) {
  Shown shown;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // SDL's software renderer, not the GL it would load for the off-screen window (and unload
  // again, leaking where a sanitizer cannot name it): the window then paints on its surface,
  // as it does without a GPU.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  host::PlayChoice choice;
  choice.display = host::DisplayChoice::kWindow;
  choice.window.scale = 1;
  PlayAsMain(choice, asked, shown);
  return shown;
}

// Standard input and output on a pseudo-terminal of 80 x 24 for the length of a scope, its
// output read (and dropped) as a terminal would show it.
class OnPseudoTerminal {
 public:
  OnPseudoTerminal() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    reader_ = std::thread([this] {
      char bytes[65536];
      while (read(master_, bytes, sizeof bytes) > 0) {
      }
    });
  }
  ~OnPseudoTerminal() {
    dup2(saved_in_, STDIN_FILENO);
    dup2(saved_out_, STDOUT_FILENO);
    close(saved_in_);
    close(saved_out_);
    close(slave_);  // the reader sees the end
    reader_.join();
    close(master_);
  }
  OnPseudoTerminal(const OnPseudoTerminal&) = delete;
  OnPseudoTerminal& operator=(const OnPseudoTerminal&) = delete;

 private:
  int master_ = -1, slave_ = -1, saved_in_ = -1, saved_out_ = -1;
  std::thread reader_;
};

template <host::TerminalGraphicsChoice kGraphics>
Shown Terminal(const Asked& asked) {
  Shown shown;
  const OnPseudoTerminal terminal;
  host::PlayChoice choice;
  choice.display = host::DisplayChoice::kTerminal;
  choice.terminal.graphics = kGraphics;
  PlayAsMain(choice, asked, shown);
  return shown;
}

// The page through its exports, as its worker calls them: each refresh the worker takes.
Shown Page(const Asked& asked) {
  Shown shown;
  fake_worker::SetTurn([&shown, refreshes = asked.refreshes] {
    const uint8_t* rgba = vilkuset_take_frame();
    if (rgba == nullptr) return;
    shown.Draw(static_cast<int64_t>(vilkuset_frame_info(0)),
               static_cast<int>(vilkuset_frame_info(1)),
               Digest(rgba, size_t{platform::kScreenWidth} * platform::kScreenHeight * 4));
    if (static_cast<int64_t>(shown.drawn.size()) == refreshes) vilkuset_stop();
  });
  // The page's own song (its file system's) is the presentation's: given by name here.
  const int sound = asked.sound == music::SoundChoice::kNone ? 2 : 0;
  EXPECT_EQ(
      vilkuset_run(0, -1, VILKUSET_SONG, sound, -1, asked.gentle ? 1 : 0, asked.start.value_or(-1)),
      0);
  shown.devices_asked = fake_worker::SoundOutputsAsked();
  fake_worker::SetTurn({});
  return shown;
}

// A recording of a short span into `name`, as main records: its bytes, and the position of
// its first refresh.
Shown Recording(const std::string& name, const Asked& asked) {
  Shown shown;
  Lockstep unused;
  modwriter::TempDir dir;
  host::RecordJob job;
  job.path = (dir.Path() / name).string();
  job.seconds = static_cast<double>(asked.refreshes) / 70.0;
  std::ostringstream errors;
  const int code = host::RecordPresentation(job, AsMainMakesThem(asked, shown, unused), errors);
  EXPECT_EQ(code, 0) << errors.str();
  std::vector<fs::path> files;
  if (fs::is_directory(job.path)) {
    for (const auto& entry : fs::recursive_directory_iterator(job.path)) files.push_back(entry);
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(job.path);
  }
  uint64_t digest = Digest(nullptr, 0);
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    digest = Digest(bytes.data(), bytes.size(), digest);
    if (file.filename() == "timeline.csv") {
      std::istringstream lines(bytes);
      std::string line;
      std::getline(lines, line);  // refresh,time,position,row,scene
      std::getline(lines, line);
      size_t a = line.find(',');
      a = line.find(',', a + 1);
      shown.first_position = std::stoi(line.substr(a + 1));
    }
  }
  shown.drawn[0] = digest;  // the whole file, as one
  return shown;
}

using Output = std::function<Shown(const Asked&)>;

struct OutputCase {
  const char* name;
  Output run;
  bool live;         // plays in real time: it asks for the host's sound output
  bool pictures;     // a sound file alone shows neither the gentle stage nor unpaced frames
  bool shows_start;  // its first picture's position is known to the test
  bool paces;        // takes the drawing speed (the page has no --fps)
};

const OutputCase kOutputs[] = {
    {"Window", Window, true, true, true, true},
    {"Terminal", Terminal<host::TerminalGraphicsChoice::kBlocks>, true, true, true, true},
    {"TerminalSixel", Terminal<host::TerminalGraphicsChoice::kSixel>, true, true, true, true},
    {"TerminalKitty", Terminal<host::TerminalGraphicsChoice::kKitty>, true, true, true, true},
    {"Page", Page, true, true, true, false},
    {"Folder", [](const Asked& a) { return Recording("rec/", a); }, false, true, true, true},
    {"Wav", [](const Asked& a) { return Recording("rec.wav", a); }, false, false, false, true},
    {"Video", [](const Asked& a) { return Recording("rec.mp4", a); }, false, true, false, true},
};

enum class Setting { kGentle, kStart, kSoundNone, kUnpaced };

struct Case {
  const OutputCase* output;
  Setting setting;
};

std::string NameOf(const Case& c) {
  static const char* const kSettings[] = {"Gentle", "Start", "SoundNone", "Unpaced"};
  return std::string(c.output->name) + kSettings[static_cast<int>(c.setting)];
}
std::string TestName(const ::testing::TestParamInfo<Case>& info) {
  return NameOf(info.param);
}
void PrintTo(const Case& c, std::ostream* out) {
  *out << NameOf(c);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const OutputCase& output : kOutputs) {
    for (const Setting setting : {Setting::kGentle, Setting::kStart, Setting::kSoundNone})
      cases.push_back({&output, setting});
    if (output.paces) cases.push_back({&output, Setting::kUnpaced});
  }
  return cases;
}

class EveryOutput : public ::testing::TestWithParam<Case> {};

TEST_P(EveryOutput, ShowsTheSetting) {
  const OutputCase& output = *GetParam().output;
  Asked plain, set;
  switch (GetParam().setting) {
    case Setting::kGentle: {
      plain.start = set.start = kStrobe;
      plain.refreshes = set.refreshes = kRefreshesGently;
      set.gentle = true;
      const Shown a = output.run(plain);
      const Shown b = output.run(set);
      if (output.pictures) {
        EXPECT_FALSE(SameOnCommonRefreshes(a, b)) << "the strobe is shown gently";
      } else {
        EXPECT_TRUE(SameOnCommonRefreshes(a, b)) << "the sound is the same";
      }
      break;
    }
    case Setting::kStart: {
      set.start = kPlasma;
      const Shown a = output.run(plain);
      const Shown b = output.run(set);
      if (output.shows_start) {
        EXPECT_EQ(a.first_position, 0);
        EXPECT_EQ(b.first_position, kPlasma);
      } else {
        EXPECT_FALSE(SameOnCommonRefreshes(a, b));
      }
      break;
    }
    case Setting::kSoundNone: {
      plain.start = set.start = kPlasma;
      plain.sound = music::SoundChoice::kAuto;
      const Shown a = output.run(plain);
      const Shown b = output.run(set);
      EXPECT_EQ(a.devices_asked, output.live ? 1 : 0);
      EXPECT_EQ(b.devices_asked, 0) << "no sound output is opened";
      EXPECT_TRUE(SameOnCommonRefreshes(a, b)) << "the same pictures, silent";
      break;
    }
    case Setting::kUnpaced: {
      plain.start = set.start = kPlasma;
      set.frames_per_second = 0.0;
      const Shown a = output.run(plain);
      const Shown b = output.run(set);
      if (output.pictures) {
        EXPECT_FALSE(SameOnCommonRefreshes(a, b)) << "frames as fast as their writes allow";
      } else {
        EXPECT_TRUE(SameOnCommonRefreshes(a, b)) << "the sound is the same";
      }
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, EveryOutput, ::testing::ValuesIn(AllCases()), TestName);

}  // namespace
