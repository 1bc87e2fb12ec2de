#pragma once
// Takes every refresh and every sample frame of a run in virtual time and hands on those that
// are to be written: the refreshes while the song stands in the chosen positions, and the sound
// that plays during exactly those refreshes, so that picture and sound stay aligned to the
// sample. A refresh spans from its start to the next one's. Once the song has left the chosen
// positions after standing in them, the recording is whole: the machine is powered off then.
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

// The first sample frame that starts at or after machine time t.
int64_t FirstSampleFrom(platform::Ticks t);

class Recorder final : public RefreshSink, public music::SampleSink {
 public:
  // A failure of the output powers `machine` off, so the run ends at once.
  Recorder(RecordOutput& output, PositionRange range, platform::Machine& machine)
      : output_(output), range_(range), machine_(machine) {}

  void OnRefresh(const Refresh& refresh) override;
  void OnSamples(int64_t first_frame, const int16_t* stereo, size_t frames) override;
  // Completes the last written refresh's sound and finishes the output; throws RecordError.
  void Finish();

  // Empty unless the output failed during the run.
  const std::string& Error() const { return error_; }
  // Whether the song left the chosen positions, which ended the run.
  bool PassedRange() const { return passed_range_; }
  int64_t RefreshesWritten() const { return written_; }

 private:
  // Hands on (or drops) the pending frames that fall in the current refresh's span.
  void Drain();
  void Fail(const char* what);

  RecordOutput& output_;
  PositionRange range_;
  platform::Machine& machine_;
  std::string error_;
  int64_t written_ = 0;
  bool passed_range_ = false;

  // The span of the latest refresh, in sample frames, and whether it is written.
  int64_t span_end_ = 0;
  bool span_written_ = false;
  // Frames received but not yet in a decided span, from pending_first_ on.
  std::vector<int16_t> pending_;
  int64_t pending_first_ = 0;
};

}  // namespace host
