#pragma once
// Takes every refresh and every sample frame of a run in virtual time and hands on those that
// are to be written: the refreshes while the song stands in the chosen positions, and the sound
// that plays during exactly those refreshes, so that picture and sound stay aligned to the
// sample. A refresh spans from its start to the next one's.
//
// A recording ends by itself, powering the machine off, at the first refresh after the song has
// left the chosen positions, at the first refresh of the song's second pass (a presentation whose
// song starts over before its end would never end), or once it holds the time it is limited to.
#include <optional>
#include <string>
#include <vector>

#include "host/record/record_output.h"
#include "music/sample_sink.h"
#include "platform/machine.h"

namespace host {

struct PositionRange {
  std::optional<int> from;
  std::optional<int> to;
  bool Contains(int position) const {
    return (!from || position >= *from) && (!to || position <= *to);
  }
};

// Why a recording ended before the program did.
enum class RecordEnd { kNone, kLeftRange, kStartedOver, kLimit };

// The first sample frame at `rate` that starts at or after machine time t.
int64_t FirstSampleFrom(platform::Ticks t, int rate = music::kMixRate);

class Recorder final : public RefreshSink, public music::SampleSink {
 public:
  // A failure of the output powers `machine` off, so the run ends at once. `limit`: the most
  // machine time to record; `rate`: the kit's mix rate.
  Recorder(RecordOutput& output, PositionRange range, std::optional<platform::Ticks> limit,
           platform::Machine& machine, int rate = music::kMixRate)
      : output_(output), range_(range), limit_(limit), machine_(machine), rate_(rate) {}

  void OnRefresh(const Refresh& refresh) override;
  void OnSamples(int64_t first_frame, const int16_t* stereo, size_t frames) override;
  // Completes the last written refresh's sound and finishes the output; throws RecordError.
  void Finish();

  // Empty unless the output failed during the run.
  const std::string& Error() const { return error_; }
  RecordEnd Ended() const { return ended_; }
  // The time of the refresh at which the recording ended by itself.
  platform::Ticks EndedAt() const { return ended_at_; }
  int64_t RefreshesWritten() const { return written_; }

 private:
  // Hands on (or drops) the pending frames that fall in the current refresh's span.
  void Drain();
  void Fail(const char* what);
  RecordEnd EndAt(const Refresh& refresh, bool in_range) const;

  RecordOutput& output_;
  PositionRange range_;
  std::optional<platform::Ticks> limit_;
  platform::Machine& machine_;
  int rate_;
  std::string error_;
  int64_t written_ = 0;
  platform::Ticks first_written_at_ = 0;
  int64_t first_written_frame_ = 0;  // the sound's first frame
  RecordEnd ended_ = RecordEnd::kNone;
  platform::Ticks ended_at_ = 0;

  // The span of the latest refresh, in sample frames, and whether it is written.
  int64_t span_end_ = 0;
  bool span_written_ = false;
  // Frames received but not yet in a decided span, from pending_first_ on.
  std::vector<int16_t> pending_;
  int64_t pending_first_ = 0;
};

}  // namespace host
