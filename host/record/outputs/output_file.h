#pragma once
// Files the recorder writes: every write checked (a full disk is an error, not a short file),
// and a staged file that only takes its final name once it is complete.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace host {

// A new file, made only where no file or link of that name is (so a link planted there beforehand
// cannot send the writes elsewhere); throws RecordError when it cannot be made or written.
// Errors name `shown`, the file the user asked for, when given, else the path.
class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path path, std::filesystem::path shown = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t bytes);
  // Overwrites bytes already written (after Flush), e.g. a header whose sizes are known last.
  void WriteAt(uint64_t offset, const void* data, size_t bytes);
  void Flush();
  // Flushes and closes; a failure here (a disk that filled up late) throws too.
  void Close();
  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Shown() const { return shown_; }

 private:
  void WriteAll(const uint8_t* data, size_t bytes);

  std::filesystem::path path_;
  std::filesystem::path shown_;
  int fd_ = -1;
  std::vector<uint8_t> buffer_;
};

// A file written under a hidden temporary name beside `final_path`, with a random part no one
// can guess ahead; Commit() renames it into place, and without a Commit the temporary file is
// removed.
class StagedPath {
 public:
  explicit StagedPath(std::filesystem::path final_path, const char* suffix = ".part");
  ~StagedPath();
  StagedPath(const StagedPath&) = delete;
  StagedPath& operator=(const StagedPath&) = delete;

  const std::filesystem::path& Temporary() const { return temporary_; }
  // Makes the temporary file, empty, for a program that writes it by name (ffmpeg).
  void Create() const;
  // Without `replace`, a file made at the final path meanwhile (another recording) is kept and
  // this one is refused.
  void Commit(bool replace);

 private:
  std::filesystem::path final_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace host
