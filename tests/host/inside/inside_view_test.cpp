// The inside view against the song: at every refresh shown, the tracker rows it shows are the
// song file's own pattern data at that refresh's position and row, read here straight from the
// file's bytes; the palette marks are the entries that differ from the refresh before.
#include "host/inside/inside_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "host/runner/program_runner.h"
#include "music/kit_options.h"
#include "tests/support/mod_writer.h"

namespace {

// ProTracker's periods at finetune 0, C-1 to B-3.
constexpr uint16_t kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                    "F#", "G-", "G#", "A-", "A#", "B-"};

// A 4-channel MOD file's pattern data as ProTracker shows it, read from the bytes.
class ModBytes {
 public:
  explicit ModBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int Pattern(int position) const { return bytes_[952 + position]; }
  std::string Cell(int pattern, int row, int channel) const {
    const uint8_t* b = &bytes_[1084 + ((pattern * 64 + row) * 4 + channel) * 4];
    const int period = (b[0] & 0x0F) << 8 | b[1];
    const int sample = (b[0] & 0xF0) | b[2] >> 4;
    std::string note = "---";
    for (int i = 0; i < 36; ++i) {
      if (kPeriods[i] == period) note = std::string(kNames[i % 12]) + char('1' + i / 12);
    }
    char rest[16];
    std::snprintf(rest, sizeof rest, " %02X %X%02X", sample, b[2] & 15, b[3]);
    return note + rest;
  }

 private:
  std::vector<uint8_t> bytes_;
};

std::string RowText(const ModBytes& mod, int pattern, int row) {
  char number[4];
  std::snprintf(number, sizeof number, "%02d", row);
  std::string text = number;
  for (int c = 0; c < 4; ++c) {
    text += c == 0 ? ' ' : '|';
    text += mod.Cell(pattern, row, c);
  }
  return text;
}

// Checks the view at every refresh, up to `last`.
class Checking final : public host::RefreshSink {
 public:
  Checking(host::ProgramRunner& runner, const ModBytes& mod,
           std::shared_ptr<const host::SongInside> song, int64_t last)
      : runner_(runner), mod_(mod), view_(std::move(song)), last_(last) {}
  void OnRefresh(const host::Refresh& r) override {
    if (shown_ == last_) return;
    view_.Draw(r.tags, *r.dac);
    const host::TrackerRows& rows = view_.Rows();
    EXPECT_EQ(rows.position, r.tags.position);
    EXPECT_EQ(rows.row, r.tags.row);
    EXPECT_EQ(rows.pattern, mod_.Pattern(r.tags.position));
    for (const host::TrackerLine& line : rows.lines) {
      const std::string expected =
          line.in_pattern ? RowText(mod_, rows.pattern, line.row) : std::string();
      if (host::LineText(rows, line) != expected) {
        ADD_FAILURE() << "refresh " << r.number << " position " << r.tags.position << " row "
                      << line.row << ": " << host::LineText(rows, line) << " for " << expected;
        runner_.RequestStop();
        return;
      }
    }
    if (shown_ > 0) {
      EXPECT_EQ(view_.Changed(), host::ChangedEntries(last_dac_, *r.dac));
    }
    last_dac_ = *r.dac;
    positions_seen.insert(r.tags.position);
    if (++shown_ == last_) runner_.RequestStop();
  }
  std::set<int> positions_seen;

 private:
  host::ProgramRunner& runner_;
  const ModBytes& mod_;
  host::InsideView view_;
  int64_t last_;
  int64_t shown_ = 0;
  platform::Palette last_dac_{};
};

// Runs the presentation on the song at `path` from `start`, checking `refreshes` of them;
// gives the positions seen.
std::set<int> CheckRun(const std::string& path, int start, int64_t refreshes) {
  std::ifstream in(path, std::ios::binary);
  const ModBytes mod(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  host::SessionSettings settings;
  settings.machine.virtual_time = true;
  if (start > 0) settings.start = start;
  music::KitOptions kit;
  kit.sound = music::SoundChoice::kNone;
  kit.song_path = path;
  settings.kit = kit;
  const auto song = host::ReadSongInside(kit);
  host::ProgramRunner runner(settings);
  Checking checking(runner, mod, song, refreshes);
  runner.display().AddOutput(&checking);
  runner.Run();
  music::ConfigureKit({});
  return checking.positions_seen;
}

// Every note ProTracker has, each sample number and effect, over positions that repeat a
// pattern, at speed 2 so that a few hundred refreshes see it all.
modwriter::ModSong VariedSong() {
  modwriter::ModSong song;
  song.orders = {0, 1, 2, 1};
  for (int i = 0; i < 3; ++i) song.samples.push_back(song.samples.front());
  for (int pattern = 0; pattern < 3; ++pattern) {
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const int k = pattern * 256 + row * 4 + channel;
        if ((k * 7) % 5 == 0) continue;  // some empty cells
        modwriter::Cell& cell = song.At(pattern, row, channel);
        cell.period = kPeriods[k % 36];
        cell.sample = static_cast<uint8_t>(1 + k % 4);
        // Effects that leave the song's course alone: vibrato, tremolo, volume, fine slides.
        static constexpr uint8_t kEffects[] = {0x4, 0x7, 0xC, 0xE, 0x0};
        cell.effect = kEffects[k % 5];
        cell.param = cell.effect == 0xE ? static_cast<uint8_t>(0x10 | (k % 3))
                                        : static_cast<uint8_t>((k * 13) & 0x3F);
      }
    }
  }
  song.At(0, 0, 0) = {kPeriods[12], 1, 0xF, 0x02};  // speed 2
  return song;
}

TEST(InsideView, TrackerRowsAreTheSongsPatternsAtEachRefresh) {
  const modwriter::TempDir dir;
  const std::string path = dir.Write("varied.mod", VariedSong().Bytes());
  const std::set<int> seen = CheckRun(path, 0, 800);
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST(InsideView, TrackerRowsAreThePresentationSongsPatterns) {
  EXPECT_GE(CheckRun(VILKUSET_SONG, 0, 1500).size(), 2u);
  EXPECT_GE(CheckRun(VILKUSET_SONG, 18, 600).size(), 2u);
}

TEST(InsideView, CellsInTrackerNotation) {
  struct Case {
    music::SheetCell cell;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, "--- 00 000"},
      {{1 + 12 * 6, 1, 0xC, 0x40}, "C-3 01 C40"},  // the player's C-6 is ProTracker's C-3
      {{1 + 12 * 4 + 6, 0x1F, 0xE, 0x93}, "F#1 1F E93"},
      {{1 + 12 * 2, 2, 0, 0}, "??? 02 000"},  // below any octave a tracker writes
      {{0, 0, 0x1A, 0x00}, "--- 00 ?00"},     // not an effect a MOD file has
  };
  for (const Case& c : cases) EXPECT_EQ(host::CellText(c.cell), c.text);
}

// Drawn larger into an output it does not fit, the panel stays inside the output: what is
// written lands where its blocks go, and nothing around the output is touched.
TEST(InsideView, PanelDrawnLargerIsCutToTheOutput) {
  struct Case {
    const char* name;
    int out_w, out_h, scale, x, y;
  };
  const Case cases[] = {
      {"AboveAndLeft", 100, 50, 2, -30, -400},
      {"BelowAndRight", 100, 50, 3, 60, 20},
      {"Inside", 700, 800, 2, 10, 20},
  };
  host::PanelImage panel(host::kPanelWidth, host::kPanelHeight);
  for (size_t i = 0; i < panel.pixels.size(); ++i) panel.pixels[i] = static_cast<uint32_t>(i);
  constexpr uint32_t kGuard = 0xDEADBEEF;
  for (const Case& c : cases) {
    const int pitch_px = c.out_w + 8;  // a guard column band right of every row
    std::vector<uint32_t> out(static_cast<size_t>(pitch_px) * (c.out_h + 2), kGuard);
    uint32_t* first_row = out.data() + pitch_px;  // a guard row above and one below
    host::DrawScaled(panel, c.scale, first_row, c.out_w, c.out_h, pitch_px * 4, c.x, c.y);
    for (int y = -1; y <= c.out_h; ++y) {
      for (int x = 0; x < pitch_px; ++x) {
        const uint32_t got = first_row[y * pitch_px + x];
        const int px = x - c.x, py = y - c.y;
        const bool covered = y >= 0 && y < c.out_h && x < c.out_w && px >= 0 && py >= 0 &&
                             px < panel.width * c.scale && py < panel.height * c.scale;
        const uint32_t want =
            covered ? panel.pixels[static_cast<size_t>(py / c.scale * panel.width + px / c.scale)]
                    : kGuard;
        ASSERT_EQ(got, want) << c.name << " at " << x << ", " << y;
      }
    }
  }
}

TEST(InsideView, NoSongShowsEmptyRows) {
  host::InsideView view(std::make_shared<host::SongInside>());
  host::RefreshTags tags;
  tags.position = 3;
  tags.row = 5;
  const host::PanelImage& panel = view.Draw(tags, platform::DefaultVgaPalette());
  EXPECT_EQ(panel.width, host::kPanelWidth);
  EXPECT_EQ(view.Rows().pattern, -1);
  for (const host::TrackerLine& line : view.Rows().lines) EXPECT_FALSE(line.in_pattern);
}

}  // namespace
