#include "music/kit.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "music/kit_error.h"
#include "music/song_file.h"

namespace music {

using platform::SampleAt;
using platform::Ticks;
using platform::TimeOfSample;

Kit& TheKit() {
  static Kit kit;
  return kit;
}

void Kit::Init() {
  Abandon();
  machine_ = &platform::CurrentMachine();
  machine_->Access();
  last_poll_serial_ = 0;
  last_pair_ = {};
  kept_error_.reset();
  source_.Reset();
  if (!options_.script) OpenDevice();
}

void Kit::OpenDevice() {
  stream_base_ = 0;
  heard_floor_ = std::numeric_limits<int64_t>::min();
  // A replay takes the song at the virtual clock's pace; the host's output comes after it.
  replay_device_ = machine_->Replaying();
  const bool host_wanted =
      !replay_device_ && (options_.sound == SoundChoice::kHost ||
                          (options_.sound == SoundChoice::kAuto && !machine_->IsVirtual()));
  if (host_wanted && options_.host_device)
    device_ = options_.host_device(DeviceRequest{options_.mix_rate, &source_});
  host_output_ = device_ != nullptr;
  if (device_ == nullptr) {
    if (host_wanted && options_.sound == SoundChoice::kHost) throw KitError{kDeviceFailure};
    auto silent =
        std::make_unique<SilentDevice>(*machine_, source_, options_.sample_sink, options_.mix_rate);
    refresh_clock_.device = silent.get();
    machine_->AddSink(&refresh_clock_);  // once per machine, however often the kit opens
    device_ = std::move(silent);
  }
  device_->Start();
}

SoundDevice& Kit::Device() {
  if (replay_device_ && !Machine().Replaying()) OpenHostAfterReplay();
  if (device_->Lost()) ReplaceLostDevice();
  return *device_;
}

int64_t Kit::PlayingFrame() {
  // A new output is silent until its buffer has filled: what is heard holds until then.
  return std::max(Device().PlayingFrame() + stream_base_, heard_floor_);
}

// The output's stream goes on from the frames the silent device has taken; until the first of
// them is heard, what is heard stays where the replay left it.
void Kit::OpenHostAfterReplay() {
  replay_device_ = false;
  if (options_.sound == SoundChoice::kNone) return;
  std::unique_ptr<SoundDevice> host;
  if (options_.host_device) host = options_.host_device(DeviceRequest{options_.mix_rate, &source_});
  if (host == nullptr) {
    if (options_.sound == SoundChoice::kHost) throw KitError{kDeviceFailure};
    return;
  }
  heard_floor_ = device_->PlayingFrame();
  device_->Close();  // takes the frames due up to now
  refresh_clock_.device = nullptr;
  stream_base_ = source_.FramesFilled();
  host_output_ = true;
  device_ = std::move(host);
  device_->Start();
  if (playing_) FollowTheSound();
}

// The presentation goes on silent from the frame heard last, at the same pace: the song is
// still the clock, and a lost output is no reason to stop the show.
void Kit::ReplaceLostDevice() {
  const int64_t playing = std::max(device_->PlayingFrame() + stream_base_, heard_floor_);
  try {
    device_->Close();  // after this the source is the program thread's alone
  } catch (const KitError&) {
    // Gone already; nothing more to close.
  }
  auto silent =
      std::make_unique<SilentDevice>(*machine_, source_, options_.sample_sink, options_.mix_rate);
  silent->Continue(playing, source_.FramesFilled());
  stream_base_ = 0;
  refresh_clock_.device = silent.get();
  machine_->AddSink(&refresh_clock_);
  device_ = std::move(silent);
  host_output_ = false;
  machine_->FollowReference(nullptr);  // the host's clock from here
}

Module* Kit::Load(const char* file_name) {
  Machine().Access();
  auto module = std::make_unique<Module>();
  if (!options_.script) {
    const std::string path = ResolveSongPath(options_, file_name);
    try {
      module->song = LoadSong(path);
      // Mixed at another rate, the song's timing comes from a copy at the timing rate.
      if (options_.mix_rate != kTimingRate) module->timing = LoadSong(path);
    } catch (const KitError& error) {
      throw KitError{WithPlacesTried(error.text, SongPlaces(options_, file_name), path,
                                     options_.song_path.empty())};
    }
  }
  module_ = std::move(module);
  return module_.get();
}

void Kit::Play(Module* module) {
  Machine().Access();
  if (module->song) {
    module->song->Start(options_.mix_rate);
    sequencer_ = std::make_unique<TickSequencer>(*module->song);
    if (module->timing) timeline_ = std::make_unique<TickTimeline>(std::move(module->timing));
    // The silent device has taken every frame up to now: the song starts with the next one,
    // on the timing grid as at the mix rate.
    if (refresh_clock_.device != nullptr) refresh_clock_.device->AdvanceTo(Machine().Now());
    grid_start_ = SampleAt(Machine().Now(), kTimingRate) + 1;
    mix_start_ = SampleAt(Machine().Now(), options_.mix_rate) + 1;
    source_.Play(sequencer_.get());
  }
  script_start_ = Machine().Now();
  playing_ = true;
  if (module->song && host_output_) {
    FollowTheSound();
    // Nothing more is shown until the song's first frame is heard.
    Machine().WaitUntil(Machine().Now());
  }
  Machine().ShowHeldRefresh();
}

void Kit::FollowTheSound() {
  Machine().FollowReference([this] { return HeardAtScreen(); });
}

std::optional<Ticks> Kit::HeardAtScreen() {
  if (!playing_ || !host_output_ || device_ == nullptr || replay_device_ || device_->Lost())
    return std::nullopt;
  const int64_t delay_ns = std::max<int64_t>(screen_delay_ns_.load(std::memory_order_relaxed), 0);
  const int64_t heard = std::max(device_->PlayingFrame() + stream_base_, heard_floor_) +
                        delay_ns * options_.mix_rate / 1'000'000'000;
  const int64_t song_frame = source_.SongFrameAtStreamFrame(heard);
  // A refresh shows the rows that began during the refresh before it, on average half a
  // refresh before it is handed over: it is handed over that much after their sound, so that a
  // row's first refresh and its sound meet on the screen.
  return TimeOfSample(song_frame + mix_start_, options_.mix_rate) + Machine().RefreshTicks() / 2;
}

int64_t Kit::GridFrameAt(Ticks t) const {
  return SampleAt(t, kTimingRate) - grid_start_;
}

SongPair Kit::PairAt(Ticks t) {
  if (!playing_) return {};
  if (options_.script) return options_.script->PairAt(t - script_start_);
  // The output takes what is due (the silent device), or takes over from a replay's, or is
  // found lost, as at any look at what is heard.
  PlayingFrame();
  // Where the song stands at t on its own timeline: the same at every mix rate, and with the
  // host's output too, whose sound the machine's clock keeps step with.
  const int64_t frame = GridFrameAt(t);
  // At the timing rate the song mixed is its own timeline.
  return timeline_ ? timeline_->PairAt(frame) : source_.PairAtSongFrame(frame);
}

SongPair Kit::PairForHost(Ticks t) {
  try {
    return PairAt(t);
  } catch (const KitError& error) {
    if (!kept_error_) kept_error_ = error;
    return last_pair_;
  }
}

void Kit::ReportKeptError() {
  if (!kept_error_) return;
  const KitError error = *kept_error_;
  kept_error_.reset();
  throw error;
}

std::optional<Ticks> Kit::NextTickTime(Ticks now) {
  if (!playing_) return std::nullopt;
  if (options_.script) return script_start_ + options_.script->NextChangeAfter(now - script_start_);
  const int64_t playing = GridFrameAt(now);
  const int64_t from = std::max<int64_t>(playing, -1);
  const int64_t next =
      timeline_ ? timeline_->NextTickAfter(from) : source_.NextTickAfterSongFrame(from);
  return now + TimeOfSample(next - playing, kTimingRate);
}

SongPair Kit::Poll() {
  Machine().Access();
  ReportKeptError();
  SongPair pair = PairAt(Machine().Now());
  // A poll right after a poll that saw the same pair: nothing the program can do changes before
  // the song's next tick is heard, so sleep until then instead of spinning.
  if (last_poll_serial_ + 1 == Machine().AccessSerial() && pair == last_pair_) {
    if (const auto next = NextTickTime(Machine().Now())) {
      Machine().WaitUntil(*next);
      pair = PairAt(Machine().Now());
    }
  }
  last_poll_serial_ = Machine().AccessSerial();
  last_pair_ = pair;
  return pair;
}

void Kit::Stop() {
  Machine().Access();
  ReportKeptError();
  if (refresh_clock_.device != nullptr) refresh_clock_.device->AdvanceTo(Machine().Now());
  source_.Play(nullptr);
  sequencer_.reset();
  timeline_.reset();
  playing_ = false;
  Machine().FollowReference(nullptr);
}

void Kit::Free(Module* module) {
  Machine().Access();
  if (module == module_.get()) module_.reset();
}

void Kit::Close() {
  Machine().Access();
  std::unique_ptr<SoundDevice> device = std::move(device_);
  Abandon();
  // Abandon left the device to us so that its failure can be told.
  if (device) device->Close();
}

void Kit::Abandon() noexcept {
  refresh_clock_.device = nullptr;
  if (device_) {
    try {
      device_->Close();
    } catch (const KitError&) {
      // Already on the way out with an error of its own.
    }
    device_.reset();
  }
  source_.Play(nullptr);
  sequencer_.reset();
  timeline_.reset();
  module_.reset();
  playing_ = false;
  host_output_ = false;
  machine_ = nullptr;
}

platform::Machine& Kit::Machine() {
  return machine_ != nullptr ? *machine_ : platform::CurrentMachine();
}

}  // namespace music
