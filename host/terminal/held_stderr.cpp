#include "host/terminal/held_stderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "host/terminal/terminal_session.h"

namespace host {

HeldStderr::HeldStderr() {
  std::cerr.flush();
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0) return;
  // A file, not a pipe: a writer never waits for a reader, however much it writes.
  file_ = memfd_create("vilkuset-held-stderr", MFD_CLOEXEC);
  if (file_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
    if (file_ >= 0) close(file_);
    file_ = -1;
    close(saved_);
    saved_ = -1;
  }
}

HeldStderr::~HeldStderr() {
  Release();
}

void HeldStderr::Release() {
  if (file_ < 0) return;
  std::cerr.flush();
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = pread(file_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!WriteAll(STDERR_FILENO, {buffer, static_cast<size_t>(n)})) break;
    at += n;
  }
  close(file_);
  file_ = -1;
}

}  // namespace host
