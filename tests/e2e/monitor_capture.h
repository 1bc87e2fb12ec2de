#pragma once
// Records what a PulseAudio sink plays, through its monitor, and finds where sound begins after
// quiet. Each moment is when the sink plays that sample, on the steady clock: the server reports
// a monitor's latency as the sink's own, negated, so a recording's latency takes the time the
// sound still spends in the sink into account.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// Onsets in a stream of 16-bit stereo frames: the first frame louder than a threshold after
// at least a given number of quiet frames.
class OnsetFinder {
 public:
  OnsetFinder(int threshold, int64_t quiet_frames) : threshold_(threshold), quiet_(quiet_frames) {}
  void Feed(const int16_t* stereo, size_t frames);
  void FeedSilence(size_t frames);                                // a hole in the recording
  const std::vector<int64_t>& Onsets() const { return onsets_; }  // frame indices

 private:
  int threshold_;
  int64_t quiet_;
  int64_t frame_ = 0;
  int64_t quiet_run_ = INT64_MAX / 2;
  std::vector<int64_t> onsets_;
};

class MonitorCapture {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Starts recording `source` (a monitor) on the server at `address`.
  MonitorCapture(const std::string& address, const std::string& source);
  ~MonitorCapture();
  MonitorCapture(const MonitorCapture&) = delete;
  MonitorCapture& operator=(const MonitorCapture&) = delete;

  bool Ok() const;
  std::string Error() const;
  // Waits until the sink plays what it is given within `latency`: a null sink that nobody
  // listened to has run up to two seconds ahead, and a stream started then waits behind it.
  // False if that does not come within `deadline`.
  bool WaitUntilSinkLatencyBelow(std::chrono::milliseconds latency,
                                 std::chrono::milliseconds deadline);
  // Stops recording; when each onset was played.
  std::vector<TimePoint> Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace e2e
