// A folder recording with the gentle stage: the refreshes written are the ones the stage shows,
// so where the same part recorded as it stands fails the flash rules, this one does not.
#include <filesystem>

#include "host/gentle/flash_analysis.h"
#include "pictures/indexed_png.h"
#include "tests/host/record/record_fixture.h"

namespace {

using namespace record_test;

// The folder's refreshes analysed by the flash rules: the seconds that fail.
size_t FailingSeconds(const fs::path& folder) {
  gentle::FlashAnalysis analysis;
  pictures::IndexedImage image;
  int64_t k = 0;
  for (const std::string& name : Listing(folder)) {  // refresh numbers in order
    if (!name.ends_with(".png")) continue;
    EXPECT_EQ(pictures::ReadIndexedPng((folder / name).string(), image), "");
    std::array<gentle::Rgb8, 256> palette{};
    for (int i = 0; i < 256; ++i) {
      palette[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
    }
    analysis.Add(k++ * 800 * 449, image.pixels.data(), gentle::Measure(palette), "Part");
  }
  EXPECT_GT(analysis.refreshes(), 100u);
  return analysis.Scenes()[0].failing_seconds.size();
}

TEST(GentleRecording, WritesWhatTheStageShows) {
  modwriter::TempDir dir;
  host::RecordJob job;
  job.range = {6, 7};  // the interlude's row flashes
  job.path = (dir.Path() / "as-it-stands/").string();
  ASSERT_EQ(Record(job, ScriptKit()).code, 0);
  job.path = (dir.Path() / "gentle/").string();
  ASSERT_EQ(Record(job, ScriptKit(), {}, host::SessionSettings{.gentle = true}).code, 0);

  EXPECT_GT(FailingSeconds(dir.Path() / "as-it-stands"), 0u);
  EXPECT_EQ(FailingSeconds(dir.Path() / "gentle"), 0u);
}

// What the outputs are handed from song position `from` on (what a recording of a range from
// there shows), analysed.
class Analysed final : public host::RefreshSink {
 public:
  explicit Analysed(int from) : from_(from) {}
  void OnRefresh(const host::Refresh& r) override {
    if (r.mode != platform::kMode13h || r.tags.position < from_) return;
    analysis.Add(r.time, r.pixels, gentle::Measure(*r.dac), "Part");
  }
  gentle::FlashAnalysis analysis;

 private:
  int from_;
};

// A WAV holds no picture, so the stage is not run for it: its outputs see the refreshes as they
// stand; a folder's see them calmed.
TEST(GentleRecording, OnlyRecordingsWithPicturesRunTheStage) {
  modwriter::TempDir dir;
  for (const char* name : {"sound.wav", "pictures/"}) {
    SCOPED_TRACE(name);
    host::RecordJob job;
    job.range = {6, 7};
    job.path = (dir.Path() / name).string();
    Analysed seen(*job.range.from);
    ASSERT_EQ(Record(
                  job, ScriptKit(), [&](host::ProgramRunner& r) { r.display().AddOutput(&seen); },
                  host::SessionSettings{.gentle = true})
                  .code,
              0);
    const size_t failing = gentle::CountFailing(seen.analysis.Scenes()).either;
    if (std::string(name).ends_with(".wav")) {
      EXPECT_GT(failing, 0u);
    } else {
      EXPECT_EQ(failing, 0u);
    }
  }
}

}  // namespace
