#pragma once
// Small songs that walk the player through its rules: every accepted tag, pattern breaks,
// position jumps, speed and tempo changes, restart bytes.
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/mod_writer.h"

namespace musictest {

struct SongFixture {
  std::string name;
  modwriter::ModSong song;
};

// Test output names the fixture instead of dumping its bytes.
inline void PrintTo(const SongFixture& fixture, std::ostream* out) {
  *out << fixture.name;
}

// Each sounding on every row, so that every row is heard.
std::vector<SongFixture> CourseFixtures();

// A fixture's or tag's name as a test name: letters and digits only.
std::string TestName(const std::string& name);

// Writes an effect into channel `channel` of a cell, keeping its note.
void PutEffect(modwriter::ModSong& song, int pattern, int row, uint8_t effect, uint8_t param,
               int channel = 1);

}  // namespace musictest
