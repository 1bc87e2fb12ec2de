#pragma once
// Small songs that walk the player through its rules: every accepted tag, pattern breaks,
// position jumps, speed and tempo changes, restart bytes.
#include <string>
#include <vector>

#include "tests/support/mod_writer.h"

namespace musictest {

struct SongFixture {
  std::string name;
  modwriter::ModSong song;
};

// Each sounding on every row, so that every row is heard.
std::vector<SongFixture> CourseFixtures();

// Writes an effect into channel `channel` of a cell, keeping its note.
void PutEffect(modwriter::ModSong& song, int pattern, int row, uint8_t effect, uint8_t param,
               int channel = 1);

}  // namespace musictest
