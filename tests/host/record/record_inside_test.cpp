// A recording with the inside view: the picture's own pixels are the same as without it, in a
// folder's PNGs and in a lossless video; the panel comes beside the picture, one a frame.
#include <cstring>

#include "host/inside/inside_view.h"
#include "host/record/outputs/folder_output.h"
#include "host/record/outputs/video_output.h"
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

// A PNG's width and height, from its header.
std::pair<int, int> PngSize(const std::string& bytes) {
  // Reads four bytes with the most significant first, so 0, 0, 2, 128 give 640. The casts to
  // uint8_t keep a byte above 127 from being sign-extended where char is signed.
  auto word = [&](size_t at) {
    return static_cast<int>(
        static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
        static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
  };
  // A PNG opens with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each, so
  // the width is at 16 and the height at 20. Fewer than 24 bytes give {0, 0}, which fails the
  // comparison instead of reading past the end.
  return bytes.size() < 24 ? std::pair{0, 0} : std::pair{word(16), word(20)};
}

host::RecordJob Job(const fs::path& path, bool inside) {
  host::RecordJob job;
  job.path = path.string();
  job.range = {3, 3};
  job.inside = inside;
  return job;
}

TEST(RecordInside, FolderPicturesAreTheSameAndEachHasItsPanel) {
  const modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  ASSERT_EQ(Record(Job(dir.Path() / "plain/", false), kit).code, 0);
  const Result result = Record(Job(dir.Path() / "inside/", true), kit);
  ASSERT_EQ(result.code, 0) << result.errors;
  std::vector<std::string> pictures, panels;
  for (const std::string& name : Listing(dir.Path() / "inside")) {
    // Tested before the plain ".png" ending, which a panel's name has too; the other way round
    // every panel would be counted as a picture.
    if (name.ends_with("-inside.png")) {
      panels.push_back(name);
    } else if (name.ends_with(".png")) {
      pictures.push_back(name);
    }
  }
  std::vector<std::string> plain;
  for (const std::string& name : Listing(dir.Path() / "plain"))
    if (name.ends_with(".png")) plain.push_back(name);
  // Two empty folders would pass every comparison below, so the recording must first prove that it
  // holds pictures.
  ASSERT_GT(pictures.size(), 60u);
  ASSERT_EQ(pictures, plain);
  ASSERT_EQ(panels.size(), pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    ASSERT_EQ(ReadAll(dir.Path() / "inside" / pictures[i]),
              ReadAll(dir.Path() / "plain" / pictures[i]))
        << pictures[i];
    // The panel takes the first six characters of its picture's name: a picture 000210.png would
    // go with 000210-inside.png. The same index serves both lists because their sizes were found
    // equal above.
    EXPECT_EQ(panels[i], pictures[i].substr(0, 6) + "-inside.png");
  }
  EXPECT_EQ(PngSize(ReadAll(dir.Path() / "inside" / panels[0])),
            (std::pair{host::kPanelWidth, host::kPanelHeight}));
  // Replacing the recording removes the panels as well as the pictures.
  host::RecordJob again = Job(dir.Path() / "inside/", false);
  // This job makes no panels of its own, so any panel found afterwards would be left over from the
  // recording it replaces.
  again.overwrite = true;
  again.range = {4, 4};
  ASSERT_EQ(Record(again, kit).code, 0);
  for (const std::string& name : Listing(dir.Path() / "inside"))
    EXPECT_FALSE(name.ends_with("-inside.png")) << name;
}

// The frames of a lossless video as rgb24, `width` x `height`.
std::vector<std::string> DecodeFrames(const fs::path& video, int width, int height) {
  const modwriter::TempDir out;
  const fs::path raw = out.Path() / "frames.rgb";
  {
    // With passthrough ffmpeg writes each decoded frame once, where a constant output rate could
    // double or drop some. The wait comes before the file is read, so that the frames are all
    // there.
    host::ChildProcess ffmpeg(
        {"ffmpeg", "-v", "error", "-i", video.string(), "-map", "0:v", "-fps_mode", "passthrough",
         "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()},
        out.Path() / "log", false);
    EXPECT_EQ(ffmpeg.Wait(), 0) << ReadAll(out.Path() / "log");
  }
  const std::string bytes = ReadAll(raw);
  // Three bytes a pixel: 640x480 makes 921,600 bytes a frame. The cast comes first so that the
  // whole product is worked out as size_t.
  const size_t size = static_cast<size_t>(width) * height * 3;
  std::vector<std::string> frames;
  // An incomplete frame at the end is left out, and an empty file gives no frames; the callers
  // check the count.
  for (size_t at = 0; at + size <= bytes.size(); at += size)
    frames.push_back(bytes.substr(at, size));
  return frames;
}

TEST(RecordInside, VideoPictureIsTheSameWithThePanelBesideIt) {
  const modwriter::TempDir dir;
  music::KitOptions kit;
  kit.song_path = dir.Write("song.mod", ShortModBytes());
  host::RecordJob plain = Job(dir.Path() / "plain.mkv", false);
  plain.quality = "lossless";
  plain.size = "640x480";
  // Copied once the quality and size are set, so the two jobs differ in nothing but the path and
  // the inside view.
  host::RecordJob inside = plain;
  inside.path = (dir.Path() / "inside.mkv").string();
  inside.inside = true;
  ASSERT_EQ(Record(plain, kit).code, 0);
  const Result result = Record(inside, kit);
  ASSERT_EQ(result.code, 0) << result.errors;
  const host::FrameSize frame = host::InsideFrameSize(480);
  EXPECT_EQ(frame.width, 640 + host::kPanelWidth);
  EXPECT_EQ(Probe(inside.path, "v:0")["width"], std::to_string(frame.width));
  const std::vector<std::string> without = DecodeFrames(plain.path, 640, 480);
  const std::vector<std::string> with = DecodeFrames(inside.path, frame.width, 480);
  ASSERT_GT(without.size(), 60u);
  ASSERT_EQ(with.size(), without.size());
  for (size_t k = 0; k < with.size(); ++k) {
    for (int y = 0; y < 480; ++y) {
      // The rows have different lengths in the two videos, so each offset uses its own width. Only
      // the first 640 * 3 = 1,920 bytes of a row are compared, which leaves out the panel to the
      // right of the picture.
      ASSERT_EQ(std::memcmp(with[k].data() + static_cast<size_t>(y) * frame.width * 3,
                            without[k].data() + static_cast<size_t>(y) * 640 * 3, 640 * 3),
                0)
          << "frame " << k << " row " << y;
    }
  }
}

TEST(RecordInside, NotForSoundAlone) {
  const modwriter::TempDir dir;
  const Result result = Record(Job(dir.Path() / "song.wav", true), ScriptKit());
  // The job is refused with an error that names the option, and no file is left at the path.
  EXPECT_EQ(result.code, 2);
  EXPECT_NE(result.errors.find("--record-inside"), std::string::npos) << result.errors;
  EXPECT_FALSE(fs::exists(dir.Path() / "song.wav"));
}

}  // namespace
