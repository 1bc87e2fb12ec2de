// Which files the MOD player takes, and how every refusal ends the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "music/kit_error.h"
#include "music/module_file.h"
#include "music/xmp_song.h"
#include "tests/music/kit_fixture.h"
#include "tests/music/song_fixtures.h"

namespace musictest {
namespace {

using modwriter::ModSong;

struct TagCase {
  const char* tag;
  int channels;
};

class AcceptedTag : public KitTest, public ::testing::WithParamInterface<TagCase> {};

// A note on the last channel only: silent unless the player really has that many channels.
ModSong NoteOnLastChannel(const TagCase& c) {
  ModSong song(c.tag, c.channels);
  for (int row = 0; row < 64; ++row) {
    modwriter::Cell& cell = song.At(0, row, c.channels - 1);
    cell.period = modwriter::kPeriodC2;
    cell.sample = 1;
  }
  return song;
}

TEST_P(AcceptedTag, LoadsAndPlaysWithItsChannels) {
  const TagCase c = GetParam();
  std::vector<uint8_t> file = NoteOnLastChannel(c).Bytes();
  EXPECT_EQ(music::CheckModule(file), c.channels);
  music::PrepareForPlayer(file);
  music::XmpSong song(file);
  EXPECT_EQ(song.Channels(), c.channels);
  song.Start(music::kMixRate);
  bool sounds = false;
  for (int tick = 0; tick < 10; ++tick) {
    const music::Tick played = song.PlayTick();
    for (size_t i = 0; i < 2 * played.frames; ++i) sounds |= played.stereo[i] != 0;
  }
  EXPECT_TRUE(sounds) << "the note on channel " << c.channels << " is not heard";
}

TEST_P(AcceptedTag, PlaysThroughTheInterface) {
  const ModSong song = NoteOnLastChannel(GetParam());
  StartSong(song);
  machine_.WaitUntil(machine_.Now() + platform::FromSeconds(1.0));
  EXPECT_EQ(Poll(), (music::SongPair{0, 8}));
  EXPECT_EQ(console_.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Tags, AcceptedTag,
                         ::testing::Values(TagCase{"M.K.", 4}, TagCase{"M!K!", 4},
                                           TagCase{"FLT4", 4}, TagCase{"OCTA", 8},
                                           TagCase{"1CHN", 1}, TagCase{"2CHN", 2},
                                           TagCase{"6CHN", 6}, TagCase{"8CHN", 8},
                                           TagCase{"10CH", 10}, TagCase{"16CH", 16},
                                           TagCase{"32CH", 32}, TagCase{"TDZ4", 4},
                                           TagCase{"TDZ6", 6}, TagCase{"TDZ8", 8}),
                         [](const auto& test_info) { return TestName(test_info.param.tag); });

// --- Refusals ---

std::vector<uint8_t> Resized(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}
std::vector<uint8_t> WithTag(const char* tag) {
  std::vector<uint8_t> bytes = ModSong().Bytes();
  std::memcpy(&bytes[music::kTagOffset], tag, 4);
  return bytes;
}
std::vector<uint8_t> Padded(const std::string& start, size_t size) {
  std::vector<uint8_t> bytes(start.begin(), start.end());
  bytes.resize(size, 0);
  return bytes;
}
// An XM file's header, as FastTracker 2 writes it, with room for patterns.
std::vector<uint8_t> XmFile() {
  std::vector<uint8_t> bytes = Padded(
      "Extended Module: renamed song        \x1a"
      "FastTracker v2.00   ",
      4000);
  bytes[58] = 0x04;  // version 1.04
  bytes[59] = 0x01;
  bytes[60] = 20;  // header size
  return bytes;
}
// An S3M file: its tag "SCRM" at offset 44.
std::vector<uint8_t> S3mFile() {
  std::vector<uint8_t> bytes = Padded("renamed song", 4000);
  bytes[28] = 0x1A;
  bytes[29] = 16;
  std::memcpy(&bytes[44], "SCRM", 4);
  return bytes;
}
// A 15-sample Soundtracker file has no tag: its patterns begin at offset 600.
std::vector<uint8_t> FifteenSampleFile() {
  std::vector<uint8_t> bytes = Padded("soundtracker song", 600 + 1024);
  bytes[470] = 1;    // song length
  bytes[471] = 120;  // its old tempo byte
  return bytes;
}
std::vector<uint8_t> WithSampleLength(size_t words) {
  ModSong song;
  song.samples[0].data.assign(2 * words, 0);
  return song.Bytes();
}

// Two samples of 64 and 600 words, both played.
size_t TwoSamplesLast() {
  return 1200;
}
std::vector<uint8_t> TwoSamples() {
  ModSong song;
  song.FillWithNotes();
  song.samples[0].data.assign(128, 40);
  song.samples.push_back({"second", std::vector<int8_t>(TwoSamplesLast(), -40)});
  song.At(0, 1, 1) = {modwriter::kPeriodC2, 2, 0, 0};
  return song.Bytes();
}

// A line with "{path}" in it: where the song was looked for goes there.
std::string WithPath(std::string line, const std::string& path) {
  if (const size_t at = line.find("{path}"); at != std::string::npos) line.replace(at, 6, path);
  return line;
}

// A song whose order list is `orders`, each entry a pattern number (those past the patterns end
// libxmp's list there).
std::vector<uint8_t> WithOrders(std::vector<uint8_t> orders) {
  ModSong song;
  song.FillWithNotes();
  song.orders = std::move(orders);
  return song.Bytes();
}

struct BadSong {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;  // unset: no file at all
  const char* line;
};

class RefusedSong : public KitTest, public ::testing::WithParamInterface<BadSong> {};

TEST_P(RefusedSong, EndsWithItsLine) {
  const BadSong& c = GetParam();
  const std::string path =
      c.bytes ? dir_.Write("bad.mod", c.bytes()) : (dir_.Path() / "missing.mod").string();
  const Ending ending = RunUntilExit([&] { StartSong(path); });
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.code, 1);
  EXPECT_EQ(console_.str(), WithPath(c.line, path) + "\n");
  EXPECT_EQ(machine_.Video().Mode(), platform::kMode03h);
}

const std::vector<uint8_t> kGood = ModSong().FillWithNotes().Bytes();

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedSong,
    ::testing::Values(
        BadSong{"Missing", {}, "MIDAS Error: File does not exist ({path})"},
        BadSong{"Empty", [] { return std::vector<uint8_t>{}; }, "MIDAS Error: Invalid module file"},
        BadSong{"ShorterThanHeader", [] { return Resized(kGood, music::kHeaderBytes - 1); },
                "MIDAS Error: Invalid module file"},
        BadSong{"WrongTag", [] { return WithTag("ABCD"); }, "MIDAS Error: Invalid module file"},
        BadSong{"LowerCaseTag", [] { return WithTag("m.k."); }, "MIDAS Error: Invalid module file"},
        BadSong{"ZeroChannels", [] { return WithTag("0CHN"); }, "MIDAS Error: Invalid module file"},
        BadSong{"TdzWithoutDigit", [] { return WithTag("TDZX"); },
                "MIDAS Error: Invalid module file"},
        BadSong{"XmRenamed", XmFile, "MIDAS Error: Invalid module file"},
        BadSong{"S3mRenamed", S3mFile, "MIDAS Error: Invalid module file"},
        BadSong{"FifteenSamples", FifteenSampleFile, "MIDAS Error: Invalid module file"},
        BadSong{"HeaderOnly", [] { return Resized(kGood, music::kHeaderBytes); },
                "MIDAS Error: Invalid module file"},
        BadSong{"TruncatedPattern", [] { return Resized(kGood, music::kHeaderBytes + 1000); },
                "MIDAS Error: Invalid module file"},
        // Cut before its last sample: all of that one, or some of the one before, is missing.
        BadSong{"CutBeforeItsLastSample",
                [] {
                  const std::vector<uint8_t> two = TwoSamples();
                  return Resized(two, two.size() - TwoSamplesLast());
                },
                "MIDAS Error: Invalid module file"},
        BadSong{"CutInAnEarlierSample",
                [] {
                  const std::vector<uint8_t> two = TwoSamples();
                  return Resized(two, two.size() - TwoSamplesLast() - 2);
                },
                "MIDAS Error: Invalid module file"},
        BadSong{"SongLengthZero",
                [] {
                  std::vector<uint8_t> bytes = kGood;
                  bytes[music::kSongLengthOffset] = 0;
                  return bytes;
                },
                "MIDAS Error: Invalid module file"},
        BadSong{"SongLengthOver128",
                [] {
                  std::vector<uint8_t> bytes = kGood;
                  bytes[music::kSongLengthOffset] = 129;
                  return bytes;
                },
                "MIDAS Error: Invalid module file"},
        // Nothing to play: a player asked for it would wait for ever on a tick.
        BadSong{"FirstOrderPastThePatterns", [] { return WithOrders({128}); },
                "MIDAS Error: Invalid module file"},
        BadSong{"EveryOrderPastThePatterns",
                [] {
                  return WithOrders({255, 200, 128});
                },
                "MIDAS Error: Invalid module file"},
        BadSong{"LargerThanAnyModule", [] { return Resized(kGood, music::kMaxModuleBytes + 1); },
                "MIDAS Error: Invalid module file"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// A file cut inside its last sample plays as a player plays it, the missing part silent: libxmp
// shortens that sample. (Cut before it, it is refused above.)
TEST_F(KitTest, CutInsideItsLastSamplePlays) {
  const std::vector<uint8_t> two = TwoSamples();
  const std::vector<uint8_t> long_sample = WithSampleLength(60000);
  const std::vector<std::vector<uint8_t>> cut = {
      Resized(two, two.size() - 2),
      Resized(two, two.size() - TwoSamplesLast() + 2),
      Resized(long_sample, 70000),
  };
  for (size_t i = 0; i < cut.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> file = cut[i];
    EXPECT_NO_THROW(music::CheckModule(file));
    music::PrepareForPlayer(file);
    music::XmpSong song(file);
    song.Start(music::kMixRate);
    for (int tick = 0; tick < 50; ++tick) song.PlayTick();
  }
}

// Paths that are not a plain, readable file: each is refused at once, without blocking on a
// FIFO that has no writer or reading a device that never ends.
struct OddPath {
  const char* name;
  // Makes the path in the test's folder; returns it, or "" to skip with the reason in `skip`.
  std::function<std::string(const std::filesystem::path& dir, std::string& skip)> make;
  const char* line;
};
void PrintTo(const OddPath& c, std::ostream* out) {
  *out << c.name;
}

class OddSongPath : public KitTest, public ::testing::WithParamInterface<OddPath> {};

TEST_P(OddSongPath, EndsWithItsLine) {
  std::string skip;
  const std::string path = GetParam().make(dir_.Path(), skip);
  if (path.empty()) GTEST_SKIP() << skip;
  const Ending ending = RunUntilExit([&] { StartSong(path); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_EQ(console_.str(), WithPath(GetParam().line, path) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OddSongPath,
    ::testing::Values(
        OddPath{"Folder",
                [](const std::filesystem::path& dir, std::string&) {
                  std::filesystem::create_directory(dir / "folder.mod");
                  return (dir / "folder.mod").string();
                },
                "MIDAS Error: Unable to open file ({path})"},
        OddPath{"FifoWithoutWriter",
                [](const std::filesystem::path& dir, std::string&) {
                  const std::string path = (dir / "fifo.mod").string();
                  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                  return path;
                },
                "MIDAS Error: Unable to open file ({path})"},
        OddPath{"EndlessDevice",
                [](const std::filesystem::path&, std::string&) { return std::string("/dev/zero"); },
                "MIDAS Error: Unable to open file ({path})"},
        OddPath{"LinkToEndlessDevice",
                [](const std::filesystem::path& dir, std::string&) {
                  std::filesystem::create_symlink("/dev/zero", dir / "zero.mod");
                  return (dir / "zero.mod").string();
                },
                "MIDAS Error: Unable to open file ({path})"},
        OddPath{"InsideAFile",
                [](const std::filesystem::path& dir, std::string&) {
                  modwriter::WriteFile(dir / "plain", kGood);
                  return (dir / "plain" / "song.mod").string();
                },
                "MIDAS Error: File does not exist ({path})"},
        OddPath{"FarLargerThanAnyModule",
                [](const std::filesystem::path& dir, std::string&) {
                  // Sparse: 4 GiB that take no disk, and must not take memory either.
                  modwriter::WriteFile(dir / "huge.mod", kGood);
                  std::filesystem::resize_file(dir / "huge.mod", uint64_t{1} << 32);
                  return (dir / "huge.mod").string();
                },
                "MIDAS Error: Invalid module file"},
        OddPath{"NoReadPermission",
                [](const std::filesystem::path& dir, std::string& skip) -> std::string {
                  if (geteuid() == 0) {
                    skip = "running as root, where read permission is not checked";
                    return "";
                  }
                  modwriter::WriteFile(dir / "locked.mod", kGood);
                  std::filesystem::permissions(dir / "locked.mod", std::filesystem::perms::none);
                  return (dir / "locked.mod").string();
                },
                "MIDAS Error: Unable to open file ({path})"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace musictest
