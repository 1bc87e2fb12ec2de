#pragma once
// A recording into a folder: one PNG per refresh, audio.wav and timeline.csv; with the inside
// view, beside each refresh's PNG its panel as 000000-inside.png, the picture's own file left
// as it is without the view.
#include <filesystem>
#include <optional>
#include <vector>

#include "host/inside/inside_view.h"
#include "host/record/outputs/png_frame_writer.h"
#include "host/record/outputs/timeline_writer.h"
#include "host/record/outputs/wav_writer.h"
#include "host/record/record_output.h"

namespace host {

class FolderOutput final : public RecordOutput {
 public:
  // Makes the folder if it is not there; with `replace`, first removes the files of an earlier
  // recording in it (and nothing else). `rate`: the sound's sample frames a second; `length`,
  // when known, is how much is to be recorded.
  FolderOutput(std::filesystem::path folder, bool replace, int rate,
               std::optional<platform::Ticks> length = {},
               std::shared_ptr<const SongInside> inside = nullptr);
  // Unfinished: removes what it wrote, and the folder if it made it.
  ~FolderOutput() override;

  void Frame(const Refresh& refresh) override;
  void Sound(const int16_t* stereo, size_t frames) override;
  void Finish() override;

 private:
  struct Folder {
    std::filesystem::path path;
    bool made = false;
  };
  static Folder Prepare(std::filesystem::path folder, bool replace);
  void Discard() noexcept;

  Folder folder_;
  PngFrameWriter frames_;
  std::optional<WavWriter> sound_;
  std::optional<TimelineWriter> timeline_;
  std::optional<InsideView> inside_;
  // The panel's file as encoded last, for the refreshes that show the same panel.
  std::vector<uint8_t> panel_png_;
  uint64_t panel_revision_ = 0;
  std::vector<int64_t> written_;
  bool finished_ = false;
};

// True for the names a folder recording writes.
bool IsRecordingFileName(const std::string& name);
// The inside view's panel of refresh `number`: 000000-inside.png.
std::string InsidePanelFileName(int64_t number);

}  // namespace host
