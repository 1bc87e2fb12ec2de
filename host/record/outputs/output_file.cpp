#include "host/record/outputs/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/record/record_error.h"

namespace host {
namespace {

constexpr size_t kBufferBytes = 1 << 16;

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
  if (error == ENOSPC || error == EDQUOT) {
    throw RecordError("no space left on " + std::filesystem::absolute(path).parent_path().string() +
                      " for " + path.string() + " (" + std::strerror(error) + ")");
  }
  throw RecordError(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

// Letters and digits from the kernel's random source, for a name no one can plant a link at.
std::string RandomName(size_t length) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(length, 'x');
  uint8_t bytes[32];
  size_t got = 0;
  while (got < length) {
    const ssize_t n = ::getrandom(bytes + got, length - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw RecordError(std::string("cannot name a temporary file: ") + std::strerror(errno));
    got += static_cast<size_t>(n);
  }
  for (size_t i = 0; i < length; ++i) name[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  return name;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path, std::filesystem::path shown)
    : path_(std::move(path)), shown_(shown.empty() ? path_ : std::move(shown)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("cannot create", shown_, errno);
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Write(const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (buffer_.size() + bytes > kBufferBytes) {
    Flush();
    if (bytes >= kBufferBytes) return WriteAll(p, bytes);
  }
  buffer_.insert(buffer_.end(), p, p + bytes);
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t bytes) {
  Flush();
  if (::pwrite(fd_, data, bytes, static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes)) {
    Fail("cannot write", shown_, errno);
  }
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputFile::WriteAll(const uint8_t* data, size_t bytes) {
  while (bytes > 0) {
    const ssize_t written = ::write(fd_, data, bytes);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing would loop for ever; the disk is full.
    if (written <= 0) Fail("cannot write", shown_, written == 0 ? ENOSPC : errno);
    data += written;
    bytes -= static_cast<size_t>(written);
  }
}

void OutputFile::Close() {
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot write", shown_, errno);
}

StagedPath::StagedPath(std::filesystem::path final_path, const char* suffix)
    : final_(std::move(final_path)) {
  // Hidden, and beside the final file so that the rename stays on one file system.
  std::string name = ".";
  name.append(final_.filename().string()).append(".").append(RandomName(12)).append(suffix);
  temporary_ = final_.parent_path() / name;
}

void StagedPath::Create() const {
  OutputFile(temporary_, final_).Close();
}

StagedPath::~StagedPath() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void StagedPath::Commit(bool replace) {
  const int flags = replace ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(), flags) != 0) {
    if (errno == EEXIST) {
      throw RecordError(final_.string() +
                        " was made by something else during the recording; it is kept, and "
                        "this recording is not");
    }
    Fail("cannot create", final_, errno);
  }
  committed_ = true;
}

}  // namespace host
