#pragma once
// The MOD player's check of a song file, made before libxmp sees it: libxmp would take XM, S3M
// and more, while this player knows only ProTracker MOD files and their tags.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace music {

// Where a MOD file keeps what the check reads.
inline constexpr size_t kSampleCount = 31;
inline constexpr size_t kSongLengthOffset = 950;
inline constexpr size_t kRestartOffset = 951;
inline constexpr size_t kOrderOffset = 952;
inline constexpr size_t kOrderEntries = 128;
inline constexpr size_t kTagOffset = 1080;
inline constexpr size_t kHeaderBytes = 1084;
inline constexpr size_t kRowsPerPattern = 64;
// No valid module comes near this: 128 patterns of 99 channels and 31 samples of 128 KiB.
inline constexpr size_t kMaxModuleBytes = 8 * 1024 * 1024;

// The channel count a tag at offset 1080 implies, or 0 for a tag this player does not know.
int ChannelsOfTag(const uint8_t tag[4]);

// The file's bytes; throws KitError "File does not exist", "Unable to open file" (also for
// anything but a plain file: a folder, a FIFO, a device), "Unable to read file", or "Invalid
// module file" for one larger than any module, which is never read beyond that size.
std::vector<uint8_t> ReadModuleFile(const std::string& path);

// Checks a MOD file's header, tag and size; throws KitError "Invalid module file". Returns the
// channel count.
int CheckModule(const std::vector<uint8_t>& file);

// Rewrites a checked file in memory so that libxmp plays it as ProTracker does: tags libxmp
// refuses become their equivalent "nCHN", and the restart byte becomes 0x7F, which keeps an
// "M.K." file from being taken for a Noisetracker song and makes every wrap go to position 0.
void PrepareForPlayer(std::vector<uint8_t>& file);

}  // namespace music
