#pragma once
// The emulated PC: one clock, the VGA, the video BIOS and DOS, and the scan-out to the displays.
//
// The machine has a speed. Drawing is paced by FrameDone() (one frame per refresh by default),
// block moves by the video bus rate, and every other hardware access costs a small fixed time in
// virtual time. Waits never spin on the host: they sleep to the edge they wait for.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/frame_sink.h"
#include "platform/paced_clock.h"
#include "platform/vga.h"

namespace platform {

// The vertical retrace: the first two lines of each refresh, as seen on port 3DAh.
inline constexpr Ticks kRetraceTicks = 2 * kDotsPerLine;
// The display samples each refresh as its retrace begins, before the program can react to the
// retrace: a colour set after a retrace wait shows from the next refresh on.
inline constexpr Ticks kScanOutOffset = 0;
// What one port access, BIOS call or poll costs a period machine (about a microsecond).
inline constexpr Ticks kAccessCost = 25;

inline constexpr size_t kDefaultHeapBytes = 512 * 1024;
inline constexpr double kDefaultBusBytesPerSecond = 8'000'000;

struct MachineConfig {
  bool virtual_time = false;
  // Frames the program draws a second: unset draws one per refresh, 0 is unpaced.
  std::optional<double> frames_per_second;
  // Unpaced in virtual time: how many bytes of video memory the frame that has just ended wrote.
  // The frame then takes what they take at the bus rate, as on a period PC, whose drawing was
  // bound by its video bus; unset, a frame costs only its hardware accesses. Real time needs no
  // such figure: a frame takes what it takes the host.
  std::function<size_t()> frame_writes = {};
  double bus_bytes_per_second = kDefaultBusBytesPerSecond;
  size_t heap_bytes = kDefaultHeapBytes;
  // Starts in virtual time, as fast as the host goes, and goes on in real time from the moment
  // the host calls GoRealTime(): a seek replays the run up to its target this way.
  bool replaying = false;
  // A clock of the host's own (the browser's, which sleeps through its event loop), counting on
  // from `from`: made at once from 0, or when a replaying run goes on in real time from where it
  // stands. When unset, the real or the virtual clock as virtual_time says.
  std::function<std::unique_ptr<Clock>(Ticks from)> clock = nullptr;
  // Put before each line the program writes on its console: on a host's standard error, the
  // host program's name, so that the line says whose it is.
  std::string console_prefix = {};
  // The length of a refresh: the VGA's 70.086 Hz unless a live viewer asked for its own
  // display's rate (the song keeps its own time; only frame-counted motion follows this).
  Ticks ticks_per_refresh = kTicksPerRefresh;
};

class Machine {
 public:
  explicit Machine(const MachineConfig& config);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- The hardware as the program reaches it (all on the program's thread) ---
  void Out(uint16_t port, uint8_t value);
  uint8_t In(uint16_t port);
  uint8_t* VideoMemory() { return vga_.Memory(); }
  void VideoBiosSetMode(uint8_t mode);  // int 10h, function 00h
  // The end of a drawn frame: returns when the machine's drawing speed allows the next one.
  void FrameDone();
  // A block move through the video bus: takes the time its bytes take at the bus rate, then
  // lands at once. Refreshes in between show the state before it.
  void BusMove(uint8_t* dst, const uint8_t* src, size_t bytes);
  Heap& DosHeap() { return heap_; }
  void ConsoleWriteLine(const std::string& line);
  [[noreturn]] void Exit(int code);
  [[noreturn]] void RunTimeError(int code, CodePlace place);

  // --- For the sound kit and the tests ---
  Ticks Now() const { return Time().Now(); }
  bool IsVirtual() const { return Time().IsVirtual(); }
  // Whether the clock moves only by the machine's costs and waits (virtual time, or a viewer's
  // run paced to the viewer): every refresh is shown and a run is the same every time.
  bool Exact() const { return Time().Exact(); }
  // Still in the virtual part of a replaying run: what it makes is not for the viewer.
  bool Replaying() const { return config_.replaying && IsVirtual(); }
  // Counts a hardware access: costs its time and lets due refreshes be sampled.
  void Access();
  // Serial number of the latest access; two accesses in a row differ by one.
  uint64_t AccessSerial() const { return access_serial_; }
  // Sleeps until t, sampling every refresh that falls due on the way.
  void WaitUntil(Ticks t);
  const Vga& Video() const { return vga_; }
  Vga& Video() { return vga_; }
  int64_t RefreshesSampled() const { return next_refresh_; }
  static Ticks RefreshStart(int64_t n) { return n * kTicksPerRefresh; }
  // The length of this machine's refresh (see MachineConfig::ticks_per_refresh).
  Ticks RefreshTicks() const { return refresh_ticks_; }

  // --- For the host ---
  // Sinks are called in the order they were added; one added twice is called once.
  void AddSink(FrameSink* sink);
  void RemoveSink(FrameSink* sink);
  void SetConsole(std::ostream* console) { console_ = console; }
  std::ostream& Console() const { return *console_; }
  // Safe from any thread: the program stops at its next hardware access or wait.
  void PowerOff();
  // Safe from any thread: while paused the program waits at its next hardware access or wait,
  // and the clock stands still.
  void Pause();
  void Resume();
  bool Paused() const { return paused_.load(); }
  // A machine that was replaying in virtual time goes on in real time, its clock (the host's own
  // when it brings one) counting on from where it stands. On the program's thread (a display
  // sink may call it).
  void GoRealTime();
  // While the machine runs for a viewer: its clock is held back by `reference` (where the viewer
  // stands, e.g. the sound heard) rather than by the host's clock; empty: by the host's clock
  // again. On the program's thread; nothing in virtual time.
  void FollowReference(PacedClock::Reference reference);
  // A viewer's machine holds its first refresh (sampled at power-on, as always) back from the
  // displays until the program's sound begins, which the kit says here, or until the next
  // refresh comes: the first picture comes with the first sound, however long the sound output
  // takes to open. On the program's thread.
  void ShowHeldRefresh();

 private:
  uint8_t ReadInputStatus();
  Ticks NextRetraceEdge(Ticks t) const;
  void ScanOutDue();
  void ScanOut();
  void CheckPower();
  Clock& Time() const { return *clock_.load(std::memory_order_relaxed); }
  // The clock for real time from `from`, paced over the host's clock or the real one.
  Clock* PacedFrom(Ticks from);
  Ticks BusTicks(size_t bytes) const;

  MachineConfig config_;
  Ticks refresh_ticks_;
  VirtualClock virtual_clock_;
  RealClock real_clock_;
  std::unique_ptr<Clock> own_clock_;   // the host's, when it brings one (once in real time)
  std::unique_ptr<PacedClock> paced_;  // in real time: over the host's clock or real_clock_
  std::atomic<Clock*> clock_;          // the virtual clock or paced_
  Vga vga_;
  Heap heap_;
  std::vector<FrameSink*> sinks_;
  std::ostream* console_;
  std::atomic<bool> powered_off_{false};
  std::atomic<bool> paused_{false};
  std::mutex pause_mutex_;
  std::condition_variable unpaused_;

  // The first refresh of a viewer's machine, held back (see ShowHeldRefresh).
  struct HeldRefresh {
    Ticks time = 0;
    uint8_t mode = 0;
    std::vector<uint8_t> pixels;
    Palette dac{};
  };
  std::optional<HeldRefresh> held_;
  bool hold_first_ = false;

  uint64_t access_serial_ = 1;            // starts above any "previous" serial
  uint64_t last_status_read_serial_ = 0;  // 0: none yet
  Ticks last_status_seen_at_ = 0;         // the moment the previous status read stands for
  int64_t next_refresh_ = 0;
  Ticks next_scan_out_ = kScanOutOffset;
  Ticks last_frame_done_ = 0;
  Ticks bus_free_at_ = 0;
};

// The machine the program runs on; one at a time, installed for the length of a scope. Called
// with none installed, it ends the process with a message: that is a fault of the caller.
Machine& CurrentMachine();
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace platform
