// Standard error held: what the process and its children write meanwhile stays off the real
// standard error and comes out once, in order, when the hold ends.
#include "host/terminal/held_stderr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/mod_writer.h"

namespace {

// Descriptor 2 into a file for the test's length.
class StderrIntoFile {
 public:
  explicit StderrIntoFile(const std::string& path) {
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrIntoFile() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HeldStderr, KeepsEverythingWrittenMeanwhileAndWritesItOutOnce) {
  modwriter::TempDir dir;
  const std::string path = dir.Path() / "stderr";
  std::string expected = "before\n";
  {
    StderrIntoFile into(path);
    std::cerr << "before\n";
    host::HeldStderr held;
    ASSERT_TRUE(held.Holding());
    ASSERT_EQ(write(STDERR_FILENO, "raw\n", 4), 4);
    std::fprintf(stderr, "stdio\n");
    std::cerr << "iostream\n";
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", "echo from a child >&2", static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(child, nullptr, 0);
    // More than a pipe holds: a writer that nobody reads meanwhile must not wait.
    const std::string lots(1 << 20, 'x');
    ASSERT_EQ(write(STDERR_FILENO, lots.data(), lots.size()), static_cast<ssize_t>(lots.size()));
    expected += "raw\nstdio\niostream\nfrom a child\n" + lots;
    EXPECT_EQ(Contents(path), "before\n") << "nothing reaches standard error while held";
    held.Release();
    EXPECT_EQ(Contents(path), expected);
    std::cerr << "after\n";
    expected += "after\n";
  }  // the destructor, after Release, writes nothing more
  EXPECT_EQ(Contents(path), expected);
}

}  // namespace
