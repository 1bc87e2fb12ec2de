// Every output honours every setting the outputs share: the window's pictures, the terminal's
// bytes in each of its kinds of graphics, each kind of recording and the page's session, each run
// with and without gentle, a start position, no sound and unpaced frames. One table: an output and
// a setting, and what the output shows with the setting against what it shows without it. On the
// presentation's own song, over a second or two of it, in virtual time or on a test clock that
// moves as it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "host/display/frame_exchange.h"
#include "host/display/frame_pixels.h"
#include "host/record/record_session.h"
#include "host/runner/program_runner.h"
#include "host/session/clocked_session.h"
#include "host/terminal/terminal_picture.h"
#include "tests/support/mod_writer.h"

namespace {

namespace fs = std::filesystem;

// The strobe runs from position 17 on; the third plasma, whose frames cost what they write, at 14.
constexpr int kStrobe = 18;
constexpr int kPlasma = 14;
constexpr int64_t kRefreshesShown = 80;

// What an output showed: a digest of its pictures or its file's bytes, the song position of the
// first picture, and how many times the host's sound output was asked for.
struct Shown {
  uint64_t digest = 1469598103934665603ull;
  int first_position = -1;
  int devices_asked = 0;

  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  }
};

// A clock that moves as virtual time does but is the host's own, as a real-time run has it: the
// kit then opens the host's sound output, unless told there is none.
class TestClock final : public host::HostClock {
 public:
  explicit TestClock(platform::Ticks from) : now_(from) {}
  platform::Ticks Now() const override { return now_; }
  void Spend(platform::Ticks cost) override { now_ += cost; }
  void SleepUntil(platform::Ticks t) override {
    if (t > now_) now_ = t;
  }
  void Interrupt() override {}
  bool IsVirtual() const override { return false; }
  void Pause() override {}
  void Resume() override {}

 private:
  platform::Ticks now_;
};

// Each refresh as the output draws it goes to `draw`; the run stops after kRefreshesShown.
class Watch final : public host::RefreshSink {
 public:
  Watch(host::Session& session, Shown& shown, std::function<void(const host::Frame&)> draw)
      : session_(session), shown_(shown), draw_(std::move(draw)) {}
  void OnRefresh(const host::Refresh& refresh) override {
    exchange_.OnRefresh(refresh);
    if (shown_.first_position < 0) shown_.first_position = refresh.tags.position;
    host::Frame frame;
    if (exchange_.TakeNewest(frame)) draw_(frame);
    if (++count_ == kRefreshesShown) session_.RequestStop();
  }

 private:
  host::Session& session_;
  Shown& shown_;
  std::function<void(const host::Frame&)> draw_;
  host::FrameExchange exchange_;
  int64_t count_ = 0;
};

// The settings as main makes them, with the kit counting the sound outputs asked for.
host::SessionSettings WithKit(host::SessionSettings settings, music::SoundChoice sound,
                              Shown& shown) {
  music::KitOptions kit;
  kit.sound = sound;
  kit.song_path = VILKUSET_SONG;
  kit.host_device = [&shown](const music::DeviceRequest&) -> std::unique_ptr<music::SoundDevice> {
    ++shown.devices_asked;
    return nullptr;  // none here: the kit goes on silent
  };
  settings.kit = kit;
  return settings;
}

// A live output: the native runner on the test's clock, the output drawing every refresh.
Shown Live(host::SessionSettings settings, music::SoundChoice sound,
           const std::function<void(Shown&, const host::Frame&)>& draw) {
  Shown shown;
  if (!settings.machine.virtual_time) {
    settings.machine.clock = [](platform::Ticks from) { return std::make_unique<TestClock>(from); };
  }
  host::ProgramRunner runner(WithKit(settings, sound, shown));
  Watch watch(runner, shown, [&](const host::Frame& frame) { draw(shown, frame); });
  runner.display().AddOutput(&watch);
  runner.Run();
  return shown;
}

Shown Window(const host::SessionSettings& settings, music::SoundChoice sound) {
  return Live(settings, sound, [](Shown& shown, const host::Frame& frame) {
    uint32_t colours[256];
    static uint32_t texels[platform::kScreenBytes];
    host::PaletteToArgb(frame.dac, colours);
    host::IndicesToArgb(frame.pixels.data(), frame.mode != platform::kMode13h, colours, texels,
                        platform::kScreenWidth * 4);
    shown.Add(texels, sizeof texels);
  });
}

// The terminal's bytes, drawn in one of its kinds of graphics.
template <host::TerminalGraphics kGraphics>
Shown Terminal(const host::SessionSettings& settings, music::SoundChoice sound) {
  auto picture = host::MakeTerminalPicture(kGraphics, {80, 24}, {10, 20});
  return Live(settings, sound, [&picture](Shown& shown, const host::Frame& frame) {
    std::string bytes;
    picture->Render(frame, bytes);
    shown.Add(bytes.data(), bytes.size());
  });
}

// The page's session on its own clock (the test's here), the refreshes as the page gets them.
Shown Page(host::SessionSettings settings, music::SoundChoice sound) {
  Shown shown;
  host::ClockedSession session(WithKit(settings, sound, shown), [](platform::Ticks from) {
    return std::make_unique<TestClock>(from);
  });
  Watch watch(session, shown, [&shown](const host::Frame& frame) {
    shown.Add(frame.pixels.data(), frame.pixels.size());
    shown.Add(frame.dac.data(), sizeof frame.dac);
  });
  session.display().AddOutput(&watch);
  session.Run();
  return shown;
}

// A recording of a short span into `name`: its bytes, and the position of its first refresh.
Shown Recording(const std::string& name, const host::SessionSettings& settings,
                music::SoundChoice sound) {
  Shown shown;
  modwriter::TempDir dir;
  host::RecordJob job;
  job.path = (dir.Path() / name).string();
  job.seconds = kRefreshesShown / 70.0;
  const host::SessionSettings with_kit = WithKit(settings, sound, shown);
  std::ostringstream errors;
  const int code = host::RunRecording(job, with_kit, *with_kit.kit, errors);
  EXPECT_EQ(code, 0) << errors.str();
  std::vector<fs::path> files;
  if (fs::is_directory(job.path)) {
    for (const auto& entry : fs::recursive_directory_iterator(job.path)) files.push_back(entry);
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(job.path);
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    shown.Add(bytes.data(), bytes.size());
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
  return shown;
}

using Output = std::function<Shown(const host::SessionSettings&, music::SoundChoice)>;

struct OutputCase {
  const char* name;
  Output run;
  bool live;         // plays in real time: it asks for the host's sound output
  bool pictures;     // a sound file alone shows neither the gentle stage nor unpaced frames
  bool shows_start;  // its first picture's position is known to the test
};

const OutputCase kOutputs[] = {
    {"Window", Window, true, true, true},
    {"Terminal", Terminal<host::TerminalGraphics::kBlocks>, true, true, true},
    {"TerminalSixel", Terminal<host::TerminalGraphics::kSixel>, true, true, true},
    {"TerminalKitty", Terminal<host::TerminalGraphics::kKitty>, true, true, true},
    {"Page", Page, true, true, true},
    {"Folder", [](auto& s, auto sound) { return Recording("rec/", s, sound); }, false, true, true},
    {"Wav", [](auto& s, auto sound) { return Recording("rec.wav", s, sound); }, false, false,
     false},
    {"Video", [](auto& s, auto sound) { return Recording("rec.mp4", s, sound); }, false, true,
     false},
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
    for (const Setting setting :
         {Setting::kGentle, Setting::kStart, Setting::kSoundNone, Setting::kUnpaced})
      cases.push_back({&output, setting});
  }
  return cases;
}

class EveryOutput : public ::testing::TestWithParam<Case> {};

TEST_P(EveryOutput, ShowsTheSetting) {
  const OutputCase& output = *GetParam().output;
  // Live outputs run on the test's clock where they would ask for a sound output, else in
  // virtual time.
  host::SessionSettings plain, set;
  plain.machine.virtual_time = set.machine.virtual_time = GetParam().setting != Setting::kSoundNone;
  switch (GetParam().setting) {
    case Setting::kGentle: {
      plain.start = set.start = kStrobe;
      set.gentle = true;
      const Shown a = output.run(plain, music::SoundChoice::kNone);
      const Shown b = output.run(set, music::SoundChoice::kNone);
      if (output.pictures) {
        EXPECT_NE(a.digest, b.digest) << "the strobe is shown gently";
      } else {
        EXPECT_EQ(a.digest, b.digest) << "the sound is the same";
      }
      break;
    }
    case Setting::kStart: {
      set.start = kPlasma;
      const Shown a = output.run(plain, music::SoundChoice::kNone);
      const Shown b = output.run(set, music::SoundChoice::kNone);
      EXPECT_NE(a.digest, b.digest);
      if (output.shows_start) {
        EXPECT_EQ(a.first_position, 0);
        EXPECT_EQ(b.first_position, kPlasma);
      }
      break;
    }
    case Setting::kSoundNone: {
      plain.start = set.start = kPlasma;
      const Shown a = output.run(plain, music::SoundChoice::kAuto);
      const Shown b = output.run(set, music::SoundChoice::kNone);
      EXPECT_EQ(a.devices_asked, output.live ? 1 : 0);
      EXPECT_EQ(b.devices_asked, 0) << "no sound output is opened";
      EXPECT_EQ(a.digest, b.digest) << "the same pictures, silent";
      break;
    }
    case Setting::kUnpaced: {
      plain.start = set.start = kPlasma;
      set.machine.frames_per_second = 0.0;
      const Shown a = output.run(plain, music::SoundChoice::kNone);
      const Shown b = output.run(set, music::SoundChoice::kNone);
      if (output.pictures) {
        EXPECT_NE(a.digest, b.digest) << "frames as fast as their writes allow";
      } else {
        EXPECT_EQ(a.digest, b.digest) << "the sound is the same";
      }
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, EveryOutput, ::testing::ValuesIn(AllCases()), TestName);

}  // namespace
