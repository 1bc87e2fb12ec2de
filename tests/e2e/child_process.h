#pragma once
// The program run as a child process for end-to-end checks: its standard error kept in a file,
// its ending awaited with a deadline.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Ending {
  int code = -1;                      // exit code, or 128 + the signal that ended it
  std::chrono::milliseconds took{0};  // from Wait()'s call
};

class ChildProcess {
 public:
  // Starts args[0] with the given environment additions ("NAME=value"), in `folder`, with
  // standard input and output on /dev/null and standard error into `errors`.
  ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::filesystem::path& folder, const std::filesystem::path& errors);
  // Kills a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  // Its ending, or nothing if it is still running at the deadline.
  std::optional<Ending> Wait(std::chrono::milliseconds deadline);

 private:
  pid_t pid_ = -1;
};

// The lines of a text file.
std::vector<std::string> Lines(const std::filesystem::path& path);

}  // namespace e2e
