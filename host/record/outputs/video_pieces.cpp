#include "host/record/outputs/video_pieces.h"

#include <sched.h>

#include <algorithm>
#include <cstring>

namespace host {
namespace {

constexpr size_t kFramePixels = 320 * 200;

// A path as the concat demuxer's list quotes it.
std::string Quoted(const std::string& path) {
  std::string out = "'";
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

PiecewiseEncoder::PiecewiseEncoder(std::filesystem::path target, Arguments arguments,
                                   std::function<Converter()> converter, std::filesystem::path log,
                                   ChildWatch watch)
    : target_(std::move(target)),
      arguments_(std::move(arguments)),
      converter_(std::move(converter)),
      log_(std::move(log)),
      watch_(std::move(watch)),
      at_once_(std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 4)) {
  // The cores this process may run on, where it has been given fewer than the machine's.
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0)
    at_once_ = std::clamp<size_t>(static_cast<size_t>(CPU_COUNT(&cores)), 2, 4);
}

PiecewiseEncoder::~PiecewiseEncoder() {
  // Left unfinished (a failure elsewhere): the workers stop at once and their encoders go.
  abandoned_ = true;
  for (const std::unique_ptr<Piece>& piece : pieces_) {
    Close(*piece);
    if (piece->worker.joinable()) piece->worker.join();
  }
}

bool PiecewiseEncoder::Stopping() const {
  return watch_.stop_requested && watch_.stop_requested();
}

void PiecewiseEncoder::Frame(const uint8_t* pixels, const platform::Palette& dac,
                             bool scene_starts) {
  // Once the recording is to stop, what comes is dropped, as the encoder's input drops it: no
  // piece is waited for until Finish.
  if (Stopping()) return;
  if (any_failed_) ThrowFailure();
  const int64_t held = pieces_.empty() ? 0 : pieces_.back()->frames;
  if (pieces_.empty() || held >= kLongest || (scene_starts && held >= kShortest)) StartPiece();
  auto frame = std::make_unique<PieceFrame>();
  frame->pixels.assign(pixels, pixels + kFramePixels);
  frame->dac = dac;
  Piece& piece = *pieces_.back();
  ++piece.frames;
  {
    const std::lock_guard<std::mutex> hold(piece.lock);
    piece.queue.push_back(std::move(frame));
  }
  piece.ready.notify_one();
}

void PiecewiseEncoder::StartPiece() {
  if (!pieces_.empty()) Close(*pieces_.back());
  {
    std::unique_lock<std::mutex> hold(running_lock_);
    piece_ended_.wait(hold, [&] { return running_ < at_once_; });
    ++running_;
  }
  if (any_failed_) ThrowFailure();
  pieces_.push_back(std::make_unique<Piece>(target_));
  Piece& piece = *pieces_.back();
  piece.file.Create();
  piece.worker = std::thread([this, &piece] { Encode(piece); });
}

void PiecewiseEncoder::Close(Piece& piece) {
  {
    const std::lock_guard<std::mutex> hold(piece.lock);
    piece.closed = true;
  }
  piece.ready.notify_one();
}

void PiecewiseEncoder::ThrowFailure() {
  if (Stopping()) return;
  for (const std::unique_ptr<Piece>& piece : pieces_) {
    std::exception_ptr failure;
    {
      const std::lock_guard<std::mutex> hold(running_lock_);
      failure = piece->failure;
    }
    if (failure) std::rethrow_exception(failure);
  }
}

void PiecewiseEncoder::Encode(Piece& piece) {
  try {
    ChildProcess child(arguments_(piece.file.Temporary()), log_, true, watch_);
    const Converter convert = converter_();
    for (;;) {
      std::unique_ptr<PieceFrame> frame;
      {
        std::unique_lock<std::mutex> hold(piece.lock);
        piece.ready.wait(hold, [&] { return piece.closed || !piece.queue.empty(); });
        if (abandoned_) return;
        if (piece.queue.empty()) break;
        frame = std::move(piece.queue.front());
        piece.queue.pop_front();
      }
      const auto [data, bytes] = convert(frame->pixels.data(), frame->dac);
      try {
        child.Write(data, bytes);
      } catch (const ChildHung&) {
        throw;
      } catch (const RecordError&) {
        throw PieceFailed("stopped while encoding", child.Wait());
      }
    }
    if (const int code = child.Wait(piece.file.Temporary()); code != 0)
      throw PieceFailed("failed encoding", code);
  } catch (...) {
    const std::lock_guard<std::mutex> hold(running_lock_);
    piece.failure = std::current_exception();
    any_failed_ = true;
  }
  {
    const std::lock_guard<std::mutex> hold(running_lock_);
    --running_;
  }
  piece_ended_.notify_one();
}

void PiecewiseEncoder::Finish(const std::filesystem::path& list) {
  for (const std::unique_ptr<Piece>& piece : pieces_) Close(*piece);
  for (const std::unique_ptr<Piece>& piece : pieces_) piece->worker.join();
  for (const std::unique_ptr<Piece>& piece : pieces_)
    if (piece->failure) std::rethrow_exception(piece->failure);
  std::string text = "ffconcat version 1.0\n";
  for (const std::unique_ptr<Piece>& piece : pieces_)
    text += "file " +
            Quoted("file:" + std::filesystem::absolute(piece->file.Temporary()).string()) + "\n";
  OutputFile file(list);
  file.Write(text.data(), text.size());
  file.Close();
}

std::vector<std::filesystem::path> PiecewiseEncoder::Files() const {
  std::vector<std::filesystem::path> files;
  for (const std::unique_ptr<Piece>& piece : pieces_) files.push_back(piece->file.Temporary());
  return files;
}

}  // namespace host
