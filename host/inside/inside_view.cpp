#include "host/inside/inside_view.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/driver.h"
#include "host/display/palette_widening.h"

namespace host {
namespace {

constexpr uint32_t kBackground = 0x101018;
constexpr uint32_t kPlayingBar = 0x303878;
constexpr uint32_t kText = 0xC8C8C8;
constexpr uint32_t kDim = 0x707078;
constexpr uint32_t kBright = 0xFFFFFF;
constexpr uint32_t kSampleColour = 0x80C0FF;
constexpr uint32_t kEffectColour = 0xFFC070;
constexpr uint32_t kTitle = 0xFFE060;
constexpr uint32_t kMeter = 0x40D060;

constexpr int kMargin = 4;
constexpr int kLinePitch = 9;
constexpr int kTrackerTop = 14;
constexpr int kCellChars = 11;  // "C-2 01 C40" and the bar between
constexpr int kMeterTop = kTrackerTop + (2 * kRowsAround + 1) * kLinePitch + 2;
constexpr int kPaletteTitleTop = kMeterTop + 12;
constexpr int kSwatchTop = kPaletteTitleTop + 10;
constexpr int kSwatchColumns = 32;
constexpr int kSwatchPitchX = kPanelWidth / kSwatchColumns;  // 10
constexpr int kSwatchPitchY = 11;                            // 7 of colour, 2 of mark, 2 of gap
constexpr int kSceneTop = kSwatchTop + 8 * kSwatchPitchY + 6;
constexpr int kTextColumns = (kPanelWidth - 2 * kMargin) / kGlyphWidth;
constexpr int kDescriptionLines = 5;
static_assert(kSceneTop + (kDescriptionLines + 2) * kLinePitch <= kPanelHeight);

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// `text` broken at spaces into lines of at most `columns`.
std::vector<std::string> Wrapped(std::string_view text, size_t columns) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t cut = text.size() <= columns ? text.size() : text.rfind(' ', columns);
    if (cut == std::string_view::npos || cut == 0) cut = std::min(columns, text.size());
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace

std::bitset<256> ChangedEntries(const platform::Palette& before, const platform::Palette& now) {
  std::bitset<256> changed;
  for (size_t i = 0; i < now.size(); ++i) {
    changed[i] = before[i].r != now[i].r || before[i].g != now[i].g || before[i].b != now[i].b;
  }
  return changed;
}

InsideView::InsideView(std::shared_ptr<const SongInside> song) : song_(std::move(song)) {}

const PanelImage& InsideView::Draw(const RefreshTags& tags, const platform::Palette& dac) {
  changed_ = have_last_ ? ChangedEntries(last_dac_, dac) : std::bitset<256>();
  // The same pair, scene and palette with nothing marked, as drawn last: the same panel.
  const bool same = drawn_ && have_last_ && changed_.none() && !drawn_marks_ &&
                    tags.position == drawn_position_ && tags.row == drawn_row_ &&
                    tags.scene == drawn_scene_;
  last_dac_ = dac;
  have_last_ = true;
  if (same) return panel_;
  drawn_ = true;
  drawn_position_ = tags.position;
  drawn_row_ = tags.row;
  drawn_scene_ = tags.scene;
  drawn_marks_ = changed_.any();
  ++panel_.revision;
  rows_ = TrackerAt(song_->sheet, tags.position, tags.row);
  panel_.Fill(0, 0, kPanelWidth, kPanelHeight, kBackground);
  DrawTracker(song_->LevelsAt(tags.position, tags.row));
  DrawPalette(dac);
  DrawScene(tags.scene);
  return panel_;
}

void InsideView::DrawTracker(const music::ChannelLevels& levels) {
  const std::string pattern = rows_.pattern < 0 ? "--" : TwoDigits(rows_.pattern);
  panel_.Text(kMargin, 3,
              "Position " + TwoDigits(rows_.position) + "  Pattern " + pattern + "  Row " +
                  TwoDigits(rows_.row),
              kTitle);
  for (size_t i = 0; i < rows_.lines.size(); ++i) {
    const TrackerLine& line = rows_.lines[i];
    const int y = kTrackerTop + static_cast<int>(i) * kLinePitch;
    const bool playing = i == kRowsAround;
    if (playing) panel_.Fill(0, y - 1, kPanelWidth, kLinePitch, kPlayingBar);
    if (!line.in_pattern) continue;
    panel_.Text(kMargin, y, TwoDigits(line.row), playing ? kBright : kDim);
    for (int c = 0; c < rows_.channels; ++c) {
      const std::string cell = CellText(line.cells[static_cast<size_t>(c)]);
      const int x = kMargin + (3 + c * kCellChars) * kGlyphWidth;
      panel_.Text(x, y, cell.substr(0, 3), playing ? kBright : kText);
      panel_.Text(x + 4 * kGlyphWidth, y, cell.substr(4, 2), kSampleColour);
      panel_.Text(x + 7 * kGlyphWidth, y, cell.substr(7, 3), kEffectColour);
    }
  }
  // A meter a channel under its column: the channel's volume, 0..64.
  for (int c = 0; c < rows_.channels; ++c) {
    const int x = kMargin + (3 + c * kCellChars) * kGlyphWidth;
    const int full = 10 * kGlyphWidth - 2;
    panel_.Fill(x, kMeterTop, full, 6, 0x202830);
    panel_.Fill(x, kMeterTop, full * levels[static_cast<size_t>(c)] / 64, 6, kMeter);
  }
}

void InsideView::DrawPalette(const platform::Palette& dac) {
  panel_.Text(kMargin, kPaletteTitleTop,
              "Palette  " + std::to_string(changed_.count()) + " changed this refresh", kTitle);
  const WidePalette wide = WidenPalette(dac);
  for (int i = 0; i < 256; ++i) {
    const int x = (i % kSwatchColumns) * kSwatchPitchX;
    const int y = kSwatchTop + (i / kSwatchColumns) * kSwatchPitchY;
    const auto& c = wide[static_cast<size_t>(i)];
    panel_.Fill(x + 1, y, kSwatchPitchX - 2, 7,
                static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2]);
    if (changed_[static_cast<size_t>(i)]) panel_.Fill(x + 1, y + 8, kSwatchPitchX - 2, 2, kBright);
  }
}

void InsideView::DrawScene(const char* scene) {
  const std::string name = scene != nullptr && *scene != '\0' ? scene : "-";
  panel_.Text(kMargin, kSceneTop, "Scene  " + name, kTitle);
  const StepAbout* about = AboutStep(scene);
  if (about == nullptr) return;
  int y = kSceneTop + kLinePitch + 2;
  const std::vector<std::string> lines = Wrapped(about->what, kTextColumns);
  for (size_t i = 0; i < lines.size() && i < kDescriptionLines; ++i, y += kLinePitch)
    panel_.Text(kMargin, y, lines[i], kText);
  panel_.Text(kMargin, kSceneTop + (kDescriptionLines + 1) * kLinePitch + 4,
              std::string("Code   ") + about->file, kSampleColour);
}

}  // namespace host
