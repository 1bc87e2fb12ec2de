#include "host/record/record_writable.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/record/record_error.h"

namespace host {
namespace {

// Why `folder` takes no new file, or empty when it does. An unnamed file, which nobody sees
// and which goes with its descriptor, answers for permissions, read-only disks and root's
// rights alike; where the file system makes no such files, its permission and whether it holds
// files at all (the kernel's own folders hold none) stand in for it.
std::string WhyNotWritable(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::strerror(errno);
  if (::access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) == 0 && disk.f_blocks == 0) return "it holds no files";
  return "";
}

}  // namespace

void CheckWritable(const RecordTarget& target) {
  namespace fs = std::filesystem;
  fs::path folder = target.kind == RecordKind::kFolder ? target.path : target.path.parent_path();
  std::error_code error;
  while (!folder.empty() && !fs::is_directory(folder, error)) folder = folder.parent_path();
  if (folder.empty()) folder = ".";
  if (const std::string why = WhyNotWritable(folder); !why.empty())
    throw RecordError("cannot write into " + folder.string() + " (" + why + ") for " +
                      target.path.string());
}

}  // namespace host
