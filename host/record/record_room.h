#pragma once
// Whether the destination has room for a recording, checked before anything is written: a long
// recording that would fill the disk is refused with its size, rather than failing part way.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "host/record/outputs/output_table.h"
#include "host/session/song_pass.h"
#include "host/record/record_target.h"
#include "platform/clock.h"

namespace host {

// Bytes free for the folder `path` is in, or nothing when that cannot be told.
using FreeSpace = std::function<std::optional<uintmax_t>(const std::filesystem::path& path)>;
std::optional<uintmax_t> FreeSpaceOf(const std::filesystem::path& path);

// The room a recording of the span [from, to) of the song's first pass needs at its largest
// moment, in the target's form, size and quality: each song position in the span at the rate its
// densest second was measured to take (record_room_rates.h: every file that exists at once, a
// video's parts and the file made of them), the sound at its own rate, and a margin.
uintmax_t EstimatedBytes(const RecordTarget& target, const OutputSettings& settings,
                         const SongPass& pass, platform::Ticks from, platform::Ticks to);

// Throws RecordError ("no space left on FOLDER for PATH: it needs about N MB, M MB are free")
// when the target's folder has less room than `bytes`.
void CheckRoom(const RecordTarget& target, uintmax_t bytes, const FreeSpace& free_space);

}  // namespace host
