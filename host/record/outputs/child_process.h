#pragma once
// A program (ffmpeg, for the videos) run as a child process from an argument list, without a
// shell: its standard input fed from here through a socket pair, its output and messages kept
// in a log file for the error report. The child is reaped on every path; one still running when
// the object goes is stopped first.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace host {

class ChildProcess {
 public:
  // Starts argv[0], looked up on PATH unless it holds a slash. With `feed_input`, Write() feeds
  // its standard input; otherwise it reads nothing. Throws RecordError when it cannot start.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
               bool feed_input);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Throws RecordError when the child has stopped reading (it failed or ended).
  void Write(const void* data, size_t bytes);
  // Ends the input, waits for the child and gives its exit code (128 + signal when killed).
  int Wait();

 private:
  void CloseInput();

  std::string name_;
  pid_t pid_ = -1;
  int input_ = -1;
};

// The last line the child wrote to `log`, for a one-line report; empty when there is none.
std::string LastLogLine(const std::filesystem::path& log);

}  // namespace host
