#include "host/record/outputs/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/record/record_error.h"

namespace host {
namespace {

constexpr size_t kBufferBytes = 1 << 16;

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
  throw RecordError(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("cannot create", path_, errno);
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
    Fail("cannot write", path_, errno);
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
    if (written <= 0) Fail("cannot write", path_, written == 0 ? ENOSPC : errno);
    data += written;
    bytes -= static_cast<size_t>(written);
  }
}

void OutputFile::Close() {
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot write", path_, errno);
}

StagedPath::StagedPath(std::filesystem::path final_path, const char* suffix)
    : final_(std::move(final_path)) {
  // Hidden, and beside the final file so that the rename stays on one file system.
  std::string name = ".";
  name.append(final_.filename().string()).append(suffix);
  temporary_ = final_.parent_path() / name;
}

StagedPath::~StagedPath() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void StagedPath::Commit() {
  std::error_code error;
  std::filesystem::rename(temporary_, final_, error);
  if (error) throw RecordError("cannot create " + final_.string() + ": " + error.message());
  committed_ = true;
}

}  // namespace host
