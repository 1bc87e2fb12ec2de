#pragma once
// Whether the destination has room for a recording, checked before anything is written: a long
// recording that would fill the disk is refused with its size, rather than failing part way.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "host/record/record_target.h"
#include "platform/clock.h"

namespace host {

// Bytes free for the folder `path` is in, or nothing when that cannot be told.
using FreeSpace = std::function<std::optional<uintmax_t>(const std::filesystem::path& path)>;
std::optional<uintmax_t> FreeSpaceOf(const std::filesystem::path& path);

// The room a recording of `written` of the presentation needs at its largest moment, in the
// target's form (its row in the outputs table: a folder 690 kB a second, a WAV 176.4 kB, an MP4
// or MKV at 640 x 400 720 kB, a WebM twice that, on average): its densest stretch at its own
// rate, every file that exists at once (a video's parts and the file made of them), and a margin.
uintmax_t EstimatedBytes(const RecordTarget& target, FrameSize size, platform::Ticks written);

// Throws RecordError when the target's folder has less room than `bytes`.
void CheckRoom(const RecordTarget& target, uintmax_t bytes, const FreeSpace& free_space);

}  // namespace host
