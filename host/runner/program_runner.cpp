#include "host/runner/program_runner.h"

#include <poll.h>

#include <cerrno>

#include "host/runner/stop_signals.h"

namespace host {

ProgramRunner::ProgramRunner(const SessionSettings& settings)
    : Session(settings), stop_signals_(StopSignalSet()) {}

ProgramRunner::~ProgramRunner() {
  Stop();
  StopWatching();
}

void ProgramRunner::Start(std::function<void()> on_end) {
  WatchSignals();
  program_ = std::thread([this, on_end = std::move(on_end)] {
    exit_code_ = RunToTheEnd();
    if (on_end) on_end();
  });
}

void ProgramRunner::Run() {
  WatchSignals();
  exit_code_ = RunToTheEnd();
  StopWatching();  // no signal touches the machine after this
}

void ProgramRunner::RequestStop(int signal) {
  if (signal != 0) {
    int none = 0;
    signal_.compare_exchange_strong(none, signal);
  }
  Session::RequestStop();
}

void ProgramRunner::Stop() {
  RequestStop();
  if (program_.joinable()) program_.join();
  StopWatching();
}

int ProgramRunner::ExitCode() const {
  if (!Stopped()) return exit_code_;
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
