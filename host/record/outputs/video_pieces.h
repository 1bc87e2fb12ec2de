#pragma once
// A video's picture encoded in pieces, several at a time, each by an ffmpeg of its own with the
// same settings and one encoder thread, then joined without encoding again (ffmpeg's concat
// demuxer): x264 alone keeps about one and a half cores busy, and its threads cost a fifth more
// work than one thread does. Where a piece ends depends on the frames alone (a scene's start
// once the piece is long enough, else a greatest length), never on the cores, so a recording is
// the same bytes on any machine; each piece begins with a keyframe, where the encoder puts one
// at a scene's start anyway. How many run at once follows the cores (2 to 4).
//
// The frames of the pieces being encoded wait here, as 320 x 200 indices with their palette
// (about 65 kB a frame, at most kLongest a piece): the presentation runs far ahead of x264.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/record/outputs/child_process.h"
#include "host/record/outputs/output_file.h"
#include "platform/default_palette.h"

namespace host {

// A piece's encoder that failed: its exit code, and what it was doing ("failed encoding").
struct PieceFailed : RecordError {
  PieceFailed(const char* what, int exit_code) : RecordError(what), stage(what), code(exit_code) {}
  const char* stage;
  int code;
};

class PiecewiseEncoder {
 public:
  // A piece ends at a scene's start once it holds kShortest frames, and at kLongest in any case.
  static constexpr int64_t kShortest = 350;
  static constexpr int64_t kLongest = 1050;

  // The encoder's command line writing one piece into the file given.
  using Arguments = std::function<std::vector<std::string>(const std::filesystem::path& piece)>;
  // The bytes the encoder takes for one frame of indices and palette.
  using Converter =
      std::function<std::pair<void*, size_t>(const uint8_t* pixels, const platform::Palette&)>;

  // Pieces are files hidden beside `target`; `converter` makes one converter for each piece,
  // whose worker uses it alone.
  PiecewiseEncoder(std::filesystem::path target, Arguments arguments,
                   std::function<Converter()> converter, std::filesystem::path log,
                   ChildWatch watch);
  ~PiecewiseEncoder();
  PiecewiseEncoder(const PiecewiseEncoder&) = delete;
  PiecewiseEncoder& operator=(const PiecewiseEncoder&) = delete;

  // Takes the next frame; `scene_starts` when it is the first of a scene. Throws a piece's
  // failure (ChildHung, PieceFailed, RecordError) as soon as it is known.
  void Frame(const uint8_t* pixels, const platform::Palette& dac, bool scene_starts);
  // Waits for every piece, throwing the first failure, and writes the list ffmpeg's concat
  // demuxer joins them by into `list`.
  void Finish(const std::filesystem::path& list);
  // The pieces' hidden files, so far.
  std::vector<std::filesystem::path> Files() const;

 private:
  struct PieceFrame {
    std::vector<uint8_t> pixels;
    platform::Palette dac;
  };
  struct Piece {
    explicit Piece(const std::filesystem::path& target) : file(target, ".video.part") {}
    StagedPath file;
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::unique_ptr<PieceFrame>> queue;
    bool closed = false;
    std::exception_ptr failure;  // set before the worker ends
    std::thread worker;
    int64_t frames = 0;
  };

  void StartPiece();
  void Close(Piece& piece);
  // Throws the first failure of a piece that has ended, unless a stop was asked for (Finish
  // then makes what it can of the pieces).
  void ThrowFailure();
  bool Stopping() const;
  void Encode(Piece& piece);

  std::filesystem::path target_;
  Arguments arguments_;
  std::function<Converter()> converter_;
  std::filesystem::path log_;
  ChildWatch watch_;
  size_t at_once_;
  std::atomic<bool> abandoned_{false};
  std::atomic<bool> any_failed_{false};
  std::deque<std::unique_ptr<Piece>> pieces_;
  std::mutex running_lock_;
  std::condition_variable piece_ended_;
  size_t running_ = 0;
};

}  // namespace host
