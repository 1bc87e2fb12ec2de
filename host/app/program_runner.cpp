#include "host/app/program_runner.h"

#include <poll.h>

#include <cerrno>

#include "core/driver.h"
#include "host/app/frame_writes.h"
#include "host/app/presentation_tags.h"
#include "music/kit_options.h"

namespace host {

namespace {

// Unpaced in virtual time, the presentation's frames cost what they write to video memory.
platform::MachineConfig ForThePresentation(platform::MachineConfig config) {
  if (!config.frame_writes) config.frame_writes = RunningFrameWrites;
  return config;
}

}  // namespace

ProgramRunner::ProgramRunner(const platform::MachineConfig& config)
    : stop_signals_({SIGINT, SIGTERM}),
      display_(PresentationTagsAt),
      machine_(ForThePresentation(config)) {
  machine_.AddSink(&display_);
}

ProgramRunner::~ProgramRunner() {
  Stop();
  StopWatching();
}

void ProgramRunner::Start(std::function<void()> on_end) {
  WatchSignals();
  program_ = std::thread([this, on_end = std::move(on_end)] {
    RunProgram();
    if (on_end) on_end();
  });
}

void ProgramRunner::Run() {
  WatchSignals();
  RunProgram();
  StopWatching();  // no signal touches the machine after this
}

void ProgramRunner::RunProgram() {
  platform::MachineScope scope(machine_);
  try {
    exit_code_ = DemoProgram();
  } catch (const platform::ProgramExit& exit) {
    exit_code_ = exit.code;
  } catch (const platform::SwitchedOff&) {
    music::AbandonKit();  // the sound stops now, not at the process's end
    exit_code_ = 0;
    switched_off_ = true;
  }
  done_ = true;
}

void ProgramRunner::RequestStop(int signal) {
  if (signal != 0) {
    int none = 0;
    signal_.compare_exchange_strong(none, signal);
  }
  machine_.PowerOff();
}

void ProgramRunner::Stop() {
  RequestStop();
  if (program_.joinable()) program_.join();
  StopWatching();
}

int ProgramRunner::ExitCode() const {
  if (!switched_off_) return exit_code_;
  const int signal = signal_.load();
  return signal != 0 ? 128 + signal : 0;
}

void ProgramRunner::WatchSignals() {
  if (!stop_signals_.ok() || !stop_watching_.ok() || watcher_.joinable()) return;
  watcher_ = std::thread([this] {
    for (;;) {
      pollfd fds[2] = {{stop_signals_.fd(), POLLIN, 0}, {stop_watching_.fd(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      for (const int signal : stop_signals_.Take()) RequestStop(signal);
    }
  });
}

void ProgramRunner::StopWatching() {
  if (!watcher_.joinable()) return;
  stop_watching_.Notify();
  watcher_.join();
}

}  // namespace host
