#include "host/record/outputs/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "host/record/record_error.h"
#include "host/runner/stop_signals.h"

extern char** environ;

namespace host {
namespace {

// Spawn file actions for the length of a scope.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

// A child's start: signals unblocked and at their default actions (this program blocks Ctrl+C
// and SIGTERM to read them from a descriptor, and ignores SIGPIPE), a process group of its own.
struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() {
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU})
      sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// How often a wait on the child looks at the clock and at stop requests.
constexpr int kLookEveryMs = 50;

uintmax_t SizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

std::string Seconds(std::chrono::milliseconds ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms.count()) / 1000);
  return text;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
                           bool feed_input, ChildWatch watch)
    : name_(argv.at(0)), watch_(std::move(watch)) {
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
  const SpawnAttributes start;
  const int error =
      ::posix_spawnp(&pid_, args[0], &files.actions, &start.attributes, args.data(), environ);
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
  Kill();
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void ChildProcess::Write(const void* data, size_t bytes) {
  if (abandoned_) return;
  const auto* p = static_cast<const char*>(data);
  auto last_taken = std::chrono::steady_clock::now();
  while (bytes > 0) {
    const ssize_t sent = ::send(input_, p, bytes, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (watch_.stop_requested && watch_.stop_requested()) {
        abandoned_ = true;
        return;
      }
      if (std::chrono::steady_clock::now() - last_taken >= watch_.stall_limit)
        throw ChildHung("took nothing for " + Seconds(watch_.stall_limit));
      pollfd writable{input_, POLLOUT, 0};
      ::poll(&writable, 1, kLookEveryMs);
      continue;
    }
    if (sent <= 0) throw RecordError(name_ + " stopped reading its input");
    p += sent;
    bytes -= static_cast<size_t>(sent);
    last_taken = std::chrono::steady_clock::now();
  }
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

int ChildProcess::Wait(const std::filesystem::path& output) {
  CloseInput();
  int status = 0;
  pid_t got;
  uintmax_t size = SizeOf(output);
  auto last_progress = std::chrono::steady_clock::now();
  while ((got = ::waitpid(pid_, &status, WNOHANG)) == 0 || (got < 0 && errno == EINTR)) {
    const int signal = TakePendingStopSignal();
    if (signal != 0 && !(watch_.stop_while_finishing && watch_.stop_while_finishing(signal))) {
      Kill();
      throw RecordError("stopped while " + name_ + " was finishing");
    }
    if (const uintmax_t now = SizeOf(output); now != size) {
      size = now;
      last_progress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_progress >= watch_.stall_limit) {
      Kill();
      throw ChildHung("did nothing for " + Seconds(watch_.stall_limit) + " after its input ended");
    }
    ::poll(nullptr, 0, kLookEveryMs);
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
