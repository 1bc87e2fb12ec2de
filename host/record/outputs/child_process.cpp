#include "host/record/outputs/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/record/record_error.h"

extern char** environ;

namespace host {
namespace {

// Spawn file actions for the length of a scope.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
                           bool feed_input)
    : name_(argv.at(0)) {
  // A socket rather than a pipe: send() with MSG_NOSIGNAL reports a child that has gone as an
  // error instead of killing this process with SIGPIPE.
  int ends[2] = {-1, -1};
  if (feed_input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw RecordError("cannot make a pipe for " + name_ + ": " + std::strerror(errno));
  }
  FileActions files;
  if (feed_input) {
    posix_spawn_file_actions_adddup2(&files.actions, ends[1], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&files.actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int error = ::posix_spawnp(&pid_, args[0], &files.actions, nullptr, args.data(), environ);
  if (feed_input) ::close(ends[1]);
  if (error != 0) {
    pid_ = -1;
    if (feed_input) ::close(ends[0]);
    throw RecordError("cannot run " + name_ +
                      " (it is needed to record video): " + std::strerror(error));
  }
  input_ = feed_input ? ends[0] : -1;
  if (input_ >= 0) {
    const int buffer = 1 << 20;  // a few frames in flight
    ::setsockopt(input_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  }
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void ChildProcess::Write(const void* data, size_t bytes) {
  const auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t sent = ::send(input_, p, bytes, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) throw RecordError(name_ + " stopped reading its input");
    p += sent;
    bytes -= static_cast<size_t>(sent);
  }
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

int ChildProcess::Wait() {
  CloseInput();
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (got < 0) return 128;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string LastLogLine(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  }
  return last;
}

}  // namespace host
