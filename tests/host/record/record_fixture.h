#pragma once
// Short recordings for the recorder's tests: a scripted song (silent) or a small MOD file that
// walks positions 0..26 quickly, recorded into a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/app/session_settings.h"
#include "host/record/outputs/child_process.h"
#include "host/record/record_session.h"
#include "music/kit_options.h"
#include "tests/support/mod_writer.h"

namespace record_test {

namespace fs = std::filesystem;

// A row lasts a quarter of the default: the presentation's positions 0..26 in about 52 s,
// each position still longer than the fade (64 refreshes) that ends on no position.
inline constexpr platform::Ticks kScriptRowTicks = music::ScriptedSong::kRowTicks / 4;

inline std::shared_ptr<const music::ScriptedSong> ShortScript() {
  auto song = std::make_shared<music::ScriptedSong>();
  for (uint16_t p = 0; p <= 26; ++p) song->Rows(p, 0, 63, kScriptRowTicks);
  return song;
}

// Time from the song's start to the start of `position` in ShortScript().
inline platform::Ticks ScriptPositionStart(int position) {
  return position * 64 * kScriptRowTicks;
}

// 27 positions of one pattern at speed 1 (one 882-frame tick a row): about 35 s of sound.
inline std::vector<uint8_t> ShortModBytes() {
  modwriter::ModSong song;
  song.orders.assign(27, 0);
  song.FillWithNotes();
  song.At(0, 0, 1) = {0, 0, modwriter::kSpeedOrTempo, 1};
  return song.Bytes();
}

struct Result {
  int code;
  std::string errors;
};

inline Result Record(const host::RecordJob& job, const music::KitOptions& kit,
                     const host::BeforeRun& before_run = {},
                     const host::SessionSettings& session = {}) {
  std::ostringstream errors;
  host::SessionSettings shared = session;
  shared.kit = kit;
  const int code = host::RecordPresentation(job, shared, errors, before_run);
  return {code, errors.str()};
}

inline music::KitOptions ScriptKit() {
  music::KitOptions kit;
  kit.script = ShortScript();
  return kit;
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names in a folder, hidden ones included, sorted.
inline std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ffprobe's "key=value" lines for the file's streams.
inline std::map<std::string, std::string> Probe(const fs::path& file, const char* stream) {
  const modwriter::TempDir logs;
  const fs::path log = logs.Path() / "probe";
  {
    host::ChildProcess probe(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream, "-show_entries",
         "stream=codec_type,r_frame_rate,nb_read_frames,width,height,sample_aspect_ratio,"
         "display_aspect_ratio,duration,sample_rate:stream_tags=DURATION",
         "-of", "default=noprint_wrappers=1", file.string()},
        log, false);
    EXPECT_EQ(probe.Wait(), 0) << ReadAll(log);
  }
  std::map<std::string, std::string> values;
  std::istringstream in(ReadAll(log));
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

}  // namespace record_test
