#include "platform/machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace platform {
namespace {
Machine* g_current = nullptr;
}  // namespace

Machine::Machine(const MachineConfig& config)
    : config_(config),
      refresh_ticks_(std::max(config.ticks_per_refresh, 2 * kRetraceTicks)),
      clock_(&virtual_clock_),
      heap_(config.heap_bytes),
      console_(&std::cerr) {
  if (!config.virtual_time && !config.replaying) {
    clock_ = PacedFrom(0);
    hold_first_ = true;
  }
}

void Machine::ShowHeldRefresh() {
  hold_first_ = false;
  if (!held_) return;
  const HeldRefresh held = std::move(*held_);
  held_.reset();
  const Refresh refresh{0, held.time, held.mode, held.pixels.data(), &held.dac};
  for (FrameSink* sink : sinks_) sink->OnRefresh(refresh);
}

Clock* Machine::PacedFrom(Ticks from) {
  Clock* host = &real_clock_;
  if (config_.clock) {
    own_clock_ = config_.clock(from);
    host = own_clock_.get();
  } else {
    real_clock_.StartAt(from);
  }
  paced_ = std::make_unique<PacedClock>(*host, from);
  if (powered_off_) paced_->Interrupt();  // switched off while it was being made
  return paced_.get();
}

void Machine::FollowReference(PacedClock::Reference reference) {
  if (paced_ && clock_.load() == paced_.get()) paced_->FollowReference(std::move(reference));
}

void Machine::Access() {
  CheckPower();
  Time().Spend(kAccessCost);
  ++access_serial_;
  ScanOutDue();
}

void Machine::Out(uint16_t port, uint8_t value) {
  Access();
  vga_.Out(port, value);
}

uint8_t Machine::In(uint16_t port) {
  Access();
  if (port == kInputStatusPort) return ReadInputStatus();
  return vga_.In(port);
}

uint8_t Machine::ReadInputStatus() {
  // A read right after another read of this port is a program spinning on the retrace bit:
  // nothing it can see changes before the bit's next edge, so sleep there instead of spinning.
  // The value read is the one just after that edge: a real machine may wake later than the
  // short retrace lasts, but a spinning CPU would have seen the edge at once.
  // Edges follow one another from the moment of the previous read, so a late wake-up never
  // skips the short retrace.
  const bool spinning = last_status_read_serial_ + 1 == access_serial_;
  Ticks seen_at = Now();
  if (spinning) {
    seen_at = NextRetraceEdge(last_status_seen_at_);
    WaitUntil(seen_at);
  }
  last_status_read_serial_ = access_serial_;
  last_status_seen_at_ = seen_at;
  return seen_at % refresh_ticks_ < kRetraceTicks ? kRetraceBit : 0;
}

Ticks Machine::NextRetraceEdge(Ticks t) const {
  const Ticks start = t - t % refresh_ticks_;
  return t - start < kRetraceTicks ? start + kRetraceTicks : start + refresh_ticks_;
}

void Machine::VideoBiosSetMode(uint8_t mode) {
  Access();
  vga_.SetMode(mode);
}

void Machine::FrameDone() {
  const int64_t sampled_before = next_refresh_;
  Access();
  if (!config_.frames_per_second) {
    // Returns once a refresh has shown the finished frame: at once if this very access let a
    // due refresh sample it, else right after the next one.
    if (next_refresh_ == sampled_before) WaitUntil(next_scan_out_);
    return;
  }
  const double fps = *config_.frames_per_second;
  if (fps <= 0) {
    if (Exact() && config_.frame_writes) WaitUntil(Now() + BusTicks(config_.frame_writes()));
    return;
  }
  const Ticks deadline = last_frame_done_ + static_cast<Ticks>(std::llround(kTicksPerSecond / fps));
  WaitUntil(deadline);
  // A real machine that fell behind starts afresh instead of racing to catch up.
  last_frame_done_ = std::max(deadline, Exact() ? deadline : Now() - refresh_ticks_);
}

void Machine::BusMove(uint8_t* dst, const uint8_t* src, size_t bytes) {
  Access();
  // Back-to-back moves keep the bus busy; a sleep that overshot is made up by the next move.
  const Ticks start = Now() - bus_free_at_ <= refresh_ticks_ ? bus_free_at_ : Now();
  bus_free_at_ = start + BusTicks(bytes);
  WaitUntil(bus_free_at_);
  std::memmove(dst, src, bytes);
}

Ticks Machine::BusTicks(size_t bytes) const {
  const double seconds = static_cast<double>(bytes) / config_.bus_bytes_per_second;
  return static_cast<Ticks>(std::llround(seconds * kTicksPerSecond));
}

void Machine::ConsoleWriteLine(const std::string& line) {
  *console_ << config_.console_prefix << line << '\n' << std::flush;
}

void Machine::Exit(int code) {
  throw ProgramExit{code};
}

void Machine::RunTimeError(int code, CodePlace place) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %d at %04X:%04X.", code, place.segment,
                place.offset);
  ConsoleWriteLine(line);
  Exit(code);
}

void Machine::WaitUntil(Ticks t) {
  while (next_scan_out_ <= t) {
    Time().SleepUntil(next_scan_out_);
    CheckPower();
    ScanOutDue();
  }
  Time().SleepUntil(t);
  CheckPower();
  ScanOutDue();
}

void Machine::ScanOutDue() {
  const Ticks now = Now();
  // Every refresh, also on a viewer's machine that fell behind: its clock is exact, and the
  // display shows the newest of those it is handed.
  while (now >= next_scan_out_) ScanOut();
}

void Machine::ScanOut() {
  const Refresh refresh{next_refresh_, next_scan_out_, vga_.Mode(), vga_.Memory(), &vga_.Dac()};
  if (next_refresh_ == 0 && hold_first_) {
    held_ = HeldRefresh{refresh.time, refresh.mode,
                        std::vector<uint8_t>(refresh.pixels, refresh.pixels + kScreenBytes),
                        *refresh.dac};
  } else {
    ShowHeldRefresh();
    for (FrameSink* sink : sinks_) sink->OnRefresh(refresh);
  }
  ++next_refresh_;
  next_scan_out_ += refresh_ticks_;
}

void Machine::AddSink(FrameSink* sink) {
  if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void Machine::RemoveSink(FrameSink* sink) {
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Machine::PowerOff() {
  {
    std::lock_guard lock(pause_mutex_);
    powered_off_ = true;
  }
  unpaused_.notify_all();
  virtual_clock_.Interrupt();
  real_clock_.Interrupt();
  // The host's clock, when it is the one in use; one that comes later sees powered_off_.
  clock_.load()->Interrupt();
}

void Machine::Pause() {
  paused_ = true;
  real_clock_.Pause();
}

void Machine::Resume() {
  real_clock_.Resume();
  {
    std::lock_guard lock(pause_mutex_);
    paused_ = false;
  }
  unpaused_.notify_all();
}

void Machine::GoRealTime() {
  if (!IsVirtual()) return;
  clock_ = PacedFrom(virtual_clock_.Now());
}

void Machine::CheckPower() {
  if (paused_.load(std::memory_order_relaxed)) {
    std::unique_lock lock(pause_mutex_);
    unpaused_.wait(lock, [this] { return !paused_ || powered_off_; });
  }
  if (powered_off_.load(std::memory_order_relaxed)) throw SwitchedOff{};
}

Machine& CurrentMachine() {
  if (g_current == nullptr) {
    std::fputs("vilkuset: the program touched the PC with no machine installed\n", stderr);
    std::abort();
  }
  return *g_current;
}

MachineScope::MachineScope(Machine& machine) : previous_(g_current) {
  g_current = &machine;
}
MachineScope::~MachineScope() {
  g_current = previous_;
}

}  // namespace platform
