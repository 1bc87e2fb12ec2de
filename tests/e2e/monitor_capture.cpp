#include "tests/e2e/monitor_capture.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace e2e {

void OnsetFinder::Feed(const int16_t* stereo, size_t frames) {
  for (size_t i = 0; i < frames; ++i, ++frame_) {
    const bool loud =
        std::abs(stereo[2 * i]) > threshold_ || std::abs(stereo[2 * i + 1]) > threshold_;
    if (loud && quiet_run_ >= quiet_) onsets_.push_back(frame_);
    quiet_run_ = loud ? 0 : quiet_run_ + 1;
  }
}

void OnsetFinder::FeedSilence(size_t frames) {
  frame_ += static_cast<int64_t>(frames);
  quiet_run_ += static_cast<int64_t>(frames);
}

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;
// Sound this far above the noise floor of a null sink (none) and below any note's peak.
constexpr int kThreshold = 1000;
constexpr int64_t kQuietFrames = kRate * 20 / 1000;

}  // namespace

struct MonitorCapture::State {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::string source;
  std::string error;
  bool failed = false;
  OnsetFinder onsets{kThreshold, kQuietFrames};
  int64_t frames_read = 0;
  // For each read: the frames read by then, and the steady clock's nanoseconds at which frame 0
  // of the recording was played, as that read's latency tells it.
  struct Estimate {
    int64_t frames_read, start_ns;
  };
  std::vector<Estimate> estimates;
  int64_t sink_latency_ns = INT64_MAX;  // the last read's, the monitor's latency negated

  void Fail(const char* what) {
    failed = true;
    error = std::string(what) + ": " + pa_strerror(pa_context_errno(context));
    pa_threaded_mainloop_signal(loop, 0);
  }

  static void OnContext(pa_context* c, void* self) {
    auto* s = static_cast<State*>(self);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY:
        s->OpenStream();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        s->Fail("connecting to the sound server");
        break;
      default:
        break;
    }
  }

  void OpenStream() {
    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
    stream = pa_stream_new(context, "sync check", &format, nullptr);
    pa_stream_set_read_callback(stream, &State::OnRead, this);
    pa_stream_set_state_callback(stream, &State::OnStream, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kRate / 200 * kFrameBytes;  // 5 ms: reads often, so times are close
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(stream, source.c_str(), &attr, flags) < 0)
      Fail("recording the monitor");
  }

  static void OnStream(pa_stream* st, void* self) {
    auto* s = static_cast<State*>(self);
    const pa_stream_state_t state = pa_stream_get_state(st);
    if (state == PA_STREAM_READY || state == PA_STREAM_FAILED)
      pa_threaded_mainloop_signal(s->loop, 0);
    if (state == PA_STREAM_FAILED) s->Fail("recording the monitor");
  }

  static void OnRead(pa_stream* st, size_t, void* self) {
    auto* s = static_cast<State*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(st) > 0 && pa_stream_peek(st, &data, &bytes) == 0 && bytes > 0) {
      const size_t frames = bytes / kFrameBytes;
      if (data != nullptr) {
        s->onsets.Feed(static_cast<const int16_t*>(data), frames);
      } else {
        s->onsets.FeedSilence(frames);
      }
      s->frames_read += static_cast<int64_t>(frames);
      pa_stream_drop(st);
    }
    // The next frame to read is played `latency` before now (after now when negative).
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(st, &latency, &negative) != 0) return;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int64_t latency_ns = static_cast<int64_t>(latency) * 1000 * (negative ? -1 : 1);
    s->sink_latency_ns = -latency_ns;
    s->estimates.push_back(
        {s->frames_read, now - latency_ns - s->frames_read * 1'000'000'000 / kRate});
  }
};

MonitorCapture::MonitorCapture(const std::string& address, const std::string& source)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.source = source;
  s.loop = pa_threaded_mainloop_new();
  s.context = pa_context_new(pa_threaded_mainloop_get_api(s.loop), "vilkuset sync check");
  pa_context_set_state_callback(s.context, &State::OnContext, &s);
  pa_threaded_mainloop_lock(s.loop);
  if (pa_context_connect(s.context, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(s.loop) < 0) {
    s.failed = true;
    s.error =
        "connecting to the sound server: " + std::string(pa_strerror(pa_context_errno(s.context)));
  }
  while (!s.failed && (s.stream == nullptr || pa_stream_get_state(s.stream) != PA_STREAM_READY))
    pa_threaded_mainloop_wait(s.loop);
  pa_threaded_mainloop_unlock(s.loop);
}

MonitorCapture::~MonitorCapture() {
  State& s = *state_;
  pa_threaded_mainloop_stop(s.loop);
  if (s.stream != nullptr) {
    pa_stream_disconnect(s.stream);
    pa_stream_unref(s.stream);
  }
  pa_context_disconnect(s.context);
  pa_context_unref(s.context);
  pa_threaded_mainloop_free(s.loop);
}

bool MonitorCapture::WaitUntilSinkLatencyBelow(std::chrono::milliseconds latency,
                                               std::chrono::milliseconds deadline) {
  State& s = *state_;
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    pa_threaded_mainloop_lock(s.loop);
    const int64_t now = s.sink_latency_ns;
    pa_threaded_mainloop_unlock(s.loop);
    if (now < std::chrono::nanoseconds(latency).count()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool MonitorCapture::Ok() const {
  return !state_->failed;
}

std::string MonitorCapture::Error() const {
  return state_->error;
}

std::vector<MonitorCapture::TimePoint> MonitorCapture::Stop() {
  State& s = *state_;
  pa_threaded_mainloop_lock(s.loop);
  if (s.stream != nullptr) pa_stream_cork(s.stream, 1, nullptr, nullptr);
  const std::vector<State::Estimate> estimates = s.estimates;
  const std::vector<int64_t> onsets = s.onsets.Onsets();
  pa_threaded_mainloop_unlock(s.loop);
  pa_threaded_mainloop_stop(s.loop);

  // Each onset is timed by the median of the reads just after it: the sink plays at the system
  // clock's pace, but a rewind of the sink may move the recording against it now and then.
  constexpr size_t kReads = 15;
  std::vector<TimePoint> played;
  for (const int64_t frame : onsets) {
    auto first =
        std::lower_bound(estimates.begin(), estimates.end(), frame,
                         [](const State::Estimate& e, int64_t f) { return e.frames_read <= f; });
    if (first == estimates.end()) first = estimates.end() - std::min(kReads, estimates.size());
    std::vector<int64_t> starts;
    for (auto e = first; e != estimates.end() && starts.size() < kReads; ++e)
      starts.push_back(e->start_ns);
    if (starts.empty()) continue;
    std::nth_element(starts.begin(), starts.begin() + starts.size() / 2, starts.end());
    const int64_t start = starts[starts.size() / 2];
    played.emplace_back(std::chrono::nanoseconds(start + frame * 1'000'000'000 / kRate));
  }
  return played;
}

}  // namespace e2e
