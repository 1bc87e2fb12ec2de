#include "host/sound/pulse_sound_device.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kFrameBytes = 2 * sizeof(int16_t);

class PulseSoundDevice final : public music::SoundDevice {
 public:
  PulseSoundDevice(music::AudioSource& source, int rate) : source_(source), rate_(rate) {}
  ~PulseSoundDevice() override { Shut(); }

  bool Open() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "vilkuset");
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, &PulseSoundDevice::OnContextState, this);
    // Only a server that is running: no spawning one, no waiting for one to appear.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    std::unique_lock lock(*this);
    if (pa_threaded_mainloop_start(loop_) < 0) return false;
    started_ = true;
    if (!WaitFor([this] { return pa_context_get_state(context_); }, PA_CONTEXT_READY)) return false;

    const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate_), 2};
    stream_ = pa_stream_new(context_, "vilkuset", &format, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_state_callback(stream_, &PulseSoundDevice::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseSoundDevice::OnWrite, this);
    pa_stream_set_latency_update_callback(stream_, &PulseSoundDevice::OnTiming, this);
    // libpulse asks for the server's timing less and less often (every 1.5 s in the end); when
    // the stream stops for want of data or starts again, ask at once.
    pa_stream_set_underflow_callback(stream_, &PulseSoundDevice::AskForTiming, this);
    pa_stream_set_started_callback(stream_, &PulseSoundDevice::AskForTiming, this);
    // The server keeps about this much in its own buffers and the sink's together, asks for it
    // a quarter at a time (in halves its sink is left almost no latency of its own, and the
    // server wakes far more often) and starts playing once half of it is there.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(kPulseBufferFrames * kFrameBytes);
    attr.prebuf = attr.tlength / 2;
    attr.minreq = attr.tlength / 4;
    attr.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_START_CORKED | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
      return false;
    return WaitFor([this] { return pa_stream_get_state(stream_); }, PA_STREAM_READY);
  }

  void Start() override {
    std::unique_lock lock(*this);
    if (pa_operation* op = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(op);
  }

  // From the last time the server's timing was read: the frame heard then, moved on at the mix
  // rate while the sink plays, and never past the frames handed over.
  int64_t PlayingFrame() override {
    std::lock_guard lock(timing_mutex_);
    if (!anchored_) return -1;
    int64_t frame = anchor_frame_;
    if (anchor_playing_) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - anchor_time_).count();
      frame += static_cast<int64_t>(elapsed * rate_);
    }
    return std::min(frame, frames_handed_);
  }

  void Close() override { Shut(); }

  bool Lost() override { return lost_.load(); }

  // For std::unique_lock: the main loop's lock, which every libpulse call outside its own
  // callbacks needs.
  void lock() { pa_threaded_mainloop_lock(loop_); }
  void unlock() { pa_threaded_mainloop_unlock(loop_); }

 private:
  // Waits, holding the main loop's lock, until `state()` is `ready` or has failed.
  template <typename State, typename Value>
  bool WaitFor(State state, Value ready) {
    for (;;) {
      const Value now = state();
      if (now == ready) return true;
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) return false;
      if (stream_ != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) return false;
      pa_threaded_mainloop_wait(loop_);
    }
  }

  static void OnContextState(pa_context* context, void* self) {
    auto* device = static_cast<PulseSoundDevice*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) device->lost_ = true;
    pa_threaded_mainloop_signal(device->loop_, 0);
  }

  static void OnStreamState(pa_stream* stream, void* self) {
    auto* device = static_cast<PulseSoundDevice*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) device->lost_ = true;
    pa_threaded_mainloop_signal(device->loop_, 0);
  }

  static void OnWrite(pa_stream* stream, size_t bytes, void* self) {
    static_cast<PulseSoundDevice*>(self)->Pull(stream, bytes);
  }

  static void AskForTiming(pa_stream* stream, void*) {
    if (pa_operation* op = pa_stream_update_timing_info(stream, nullptr, nullptr))
      pa_operation_unref(op);
  }

  static void OnTiming(pa_stream* stream, void* self) {
    static_cast<PulseSoundDevice*>(self)->Anchor(stream);
  }

  void Pull(pa_stream* stream, size_t bytes) {
    while (bytes >= kFrameBytes) {
      void* data = nullptr;
      size_t size = bytes;
      if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
      size -= size % kFrameBytes;
      if (size == 0) return;
      const size_t frames = size / kFrameBytes;
      source_.Fill(static_cast<int16_t*>(data), frames);
      if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      {
        std::lock_guard lock(timing_mutex_);
        frames_handed_ += static_cast<int64_t>(frames);
      }
      bytes -= std::min(bytes, size);
    }
  }

  // The server's word, as it arrives, on the frame its sink plays now (what it has read of the
  // stream less what its sink still holds) and whether the stream plays at all. libpulse's own
  // interpolation is not used: it takes a second or more after the start to settle.
  void Anchor(pa_stream* stream) {
    pa_usec_t played = 0;
    if (pa_stream_get_time(stream, &played) < 0) return;
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    std::lock_guard lock(timing_mutex_);
    anchor_time_ = Clock::now();
    anchor_frame_ = static_cast<int64_t>(played * static_cast<uint64_t>(rate_) / PA_USEC_PER_SEC);
    anchor_playing_ = timing != nullptr && timing->playing != 0;
    // Nothing heard yet: the first frames are still on their way.
    if (anchor_frame_ == 0 && !anchor_playing_) anchor_frame_ = -1;
    anchored_ = true;
  }

  void Shut() {
    if (loop_ != nullptr && started_) pa_threaded_mainloop_stop(loop_);
    started_ = false;
    if (stream_ != nullptr) {
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
      pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
      pa_stream_set_started_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    if (loop_ != nullptr) {
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }

  music::AudioSource& source_;
  int rate_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool started_ = false;
  std::atomic<bool> lost_{false};

  std::mutex timing_mutex_;  // what the main loop's thread learns, read by PlayingFrame
  bool anchored_ = false;
  bool anchor_playing_ = false;
  int64_t anchor_frame_ = -1;
  Clock::time_point anchor_time_;
  int64_t frames_handed_ = 0;
};

}  // namespace

std::unique_ptr<music::SoundDevice> OpenPulseSoundDevice(const music::DeviceRequest& request) {
  auto device = std::make_unique<PulseSoundDevice>(*request.source, request.rate);
  if (!device->Open()) return nullptr;
  return device;
}

}  // namespace host
