// The inside view in a window on a virtual X server: `i` widens the window by the panel and
// leaves the picture exactly as it was; the panel is the one a recording with the view draws for
// the refresh on screen; `i` again takes it away.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/child_process.h"
#include "tests/e2e/virtual_display.h"
#include "tests/support/mod_writer.h"
#include "tests/support/png_read.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kPictureW = 960, kPictureH = 720;  // the window's default
constexpr int kPanelW = 640;                     // the panel, 320 x 360 in blocks of 2

// The window's columns x0..x0+w of every row.
std::vector<uint32_t> Columns(const e2e::VirtualDisplay::Picture& picture, int x0, int w) {
  std::vector<uint32_t> out;
  for (int y = 0; y < picture.height; ++y) {
    const auto row = picture.rgb.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
    out.insert(out.end(), row + x0, row + x0 + w);
  }
  return out;
}

// Waits for the window to be `width` wide; what it shows then.
e2e::VirtualDisplay::Picture WaitForWidth(e2e::VirtualDisplay& x, int width) {
  e2e::VirtualDisplay::Picture picture;
  for (auto give_up = std::chrono::steady_clock::now() + 5s;
       std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(50ms)) {
    picture = x.Capture();
    if (picture.width == width) break;
  }
  std::this_thread::sleep_for(300ms);  // drawn at the new size
  return x.Capture();
}

// The refresh number of the one screenshot in `folder`, -1 for none.
int64_t ScreenshotRefresh(const fs::path& folder) {
  for (auto give_up = std::chrono::steady_clock::now() + 5s;
       std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(20ms)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      const size_t at = name.find("-refresh");
      if (name.starts_with("vilkuset-") && at != std::string::npos)
        return std::stoll(name.substr(at + 8, 6));
    }
  }
  return -1;
}

TEST(WindowInside, BesideThePictureWhichStaysExact) {
  e2e::VirtualDisplay x("1920x1080x24");  // room for the wider window
  if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  const modwriter::TempDir dir;
  e2e::ChildProcess program(
      {VILKUSET_PROGRAM, "--song", VILKUSET_SONG, "--display", "window", "--sound", "none",
       "--start", "3"},
      {"DISPLAY=" + x.Name(),
       "LSAN_OPTIONS=print_suppressions=0:suppressions=" + std::string(VILKUSET_LSAN_SUPPRESSIONS)},
      dir.Path(), dir.Path() / "errors.txt");
  ASSERT_TRUE(x.WaitForWindow("vilkuset", 5s));
  std::this_thread::sleep_for(500ms);  // SDL may replace its first window
  ASSERT_TRUE(x.WaitForWindow("vilkuset", 5s));
  x.PressKey("space");
  std::this_thread::sleep_for(500ms);
  const auto plain = WaitForWidth(x, kPictureW);
  ASSERT_EQ(plain.height, kPictureH);
  x.PressKey("s");
  const int64_t refresh = ScreenshotRefresh(dir.Path());
  ASSERT_GE(refresh, 0) << "no screenshot";

  x.PressKey("i");
  const auto inside = WaitForWidth(x, kPictureW + kPanelW);
  ASSERT_EQ(inside.width, kPictureW + kPanelW);
  ASSERT_EQ(inside.height, kPictureH);
  EXPECT_TRUE(Columns(inside, 0, kPictureW) == plain.rgb) << "the picture changed with the view";

  // The panel a recording with the view draws for the same refresh, in blocks of 2.
  e2e::ChildProcess record({VILKUSET_PROGRAM, "--song", VILKUSET_SONG, "--record", "frames/",
                            "--record-inside", "--record-from", "3", "--record-to", "3"},
                           {}, dir.Path(), dir.Path() / "record-errors.txt");
  const auto ended = record.Wait(60s);
  ASSERT_TRUE(ended && ended->code == 0) << "the recording did not end well";
  char name[32];
  std::snprintf(name, sizeof name, "%06lld-inside.png", static_cast<long long>(refresh));
  const testsupport::RgbPicture panel = testsupport::ReadPngRgb(dir.Path() / "frames" / name);
  ASSERT_EQ(panel.width, kPanelW / 2) << name;
  std::vector<uint32_t> doubled;
  for (int y = 0; y < kPictureH; ++y) {
    for (int col = 0; col < kPanelW; ++col)
      doubled.push_back(panel.rgb[static_cast<size_t>((y / 2) * panel.width + col / 2)]);
  }
  EXPECT_TRUE(Columns(inside, kPictureW, kPanelW) == doubled)
      << "the window's panel is not the recording's for refresh " << refresh;

  x.PressKey("i");
  const auto again = WaitForWidth(x, kPictureW);
  EXPECT_EQ(again.width, kPictureW);
  EXPECT_TRUE(again.rgb == plain.rgb) << "the picture after the view";
  x.PressKey("Escape");
  const auto ending = program.Wait(3s);
  ASSERT_TRUE(ending) << "still running 3 s later";
  EXPECT_EQ(ending->code, 0);
}

}  // namespace
