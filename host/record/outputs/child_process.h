#pragma once
// A program (ffmpeg, for the videos) run as a child process from an argument list, without a
// shell: its standard input fed from here through a socket pair, its output and messages kept
// in a log file for the error report. The child is reaped on every path; one still running when
// the object goes is stopped first.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/record/record_error.h"

namespace host {

// How a child that stops taking its input, or stops ending, is told apart from a slow one.
struct ChildWatch {
  // A pipe that takes nothing for this long, or a child that neither ends nor writes its output
  // for this long after its input ended, has hung.
  std::chrono::milliseconds stall_limit{5000};
  // True once the recording is to stop: a write waiting on the child gives up at once.
  std::function<bool()> stop_requested;
  // A stop signal while a child finishes (Wait()): true lets it finish, false (or unset) ends it
  // at once.
  std::function<bool(int signal)> stop_while_finishing;
};

// A child that has taken nothing for the stall limit; what() says so, as "took nothing for 5 s".
struct ChildHung : RecordError {
  using RecordError::RecordError;
};

class ChildProcess {
 public:
  // Starts argv[0], looked up on PATH unless it holds a slash. With `feed_input`, Write() feeds
  // its standard input; otherwise it reads nothing. Throws RecordError when it cannot start.
  // The child starts with no signal blocked and the default action for each, in a process
  // group of its own, so that the terminal's Ctrl+C and Ctrl+Z reach this program only.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
               bool feed_input, ChildWatch watch = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Throws RecordError when the child has stopped reading (it failed or ended), ChildHung when
  // it has taken nothing for the stall limit. Once a stop is requested, what is left is dropped,
  // and so is every later write: the child gets no half-written frame followed by more.
  void Write(const void* data, size_t bytes);
  // Ends the input, waits for the child and gives its exit code (128 + signal when killed).
  // Throws RecordError, the child killed, when it neither ends nor makes `output` grow for the
  // stall limit, or when a stop signal comes while it is finishing that the watch does not let
  // it finish through.
  int Wait(const std::filesystem::path& output = {});

 private:
  void CloseInput();
  void Kill();

  std::string name_;
  ChildWatch watch_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool abandoned_ = false;
};

// The last line the child wrote to `log`, for a one-line report; empty when there is none.
std::string LastLogLine(const std::filesystem::path& log);

}  // namespace host
