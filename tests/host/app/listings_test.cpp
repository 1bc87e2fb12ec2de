// What the program lists, each from its one table, and the README's tables against them: the
// viewer's keys in --help, the positions in --list-positions.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/app/options.h"
#include "host/app/position_list.h"
#include "host/session/song_pass.h"
#include "host/viewer/viewer_keys.h"
#include "scenes/scenes.h"

namespace {

std::string Help() {
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  char program[] = "vilkuset", help[] = "--help";
  char* argv[] = {program, help};
  host::ParseOptions(2, argv);
  std::cout.rdbuf(saved);
  return out.str();
}

// The cells of the README's table under the heading `heading`, row by row.
std::vector<std::vector<std::string>> ReadmeTable(const std::string& heading) {
  std::ifstream in(VILKUSET_README);
  std::string line;
  while (std::getline(in, line) && line != heading) {
  }
  std::vector<std::vector<std::string>> rows;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) != 0) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    if (line.rfind("|---", 0) == 0) continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      std::string bare;
      for (const char c : cell)
        if (c != '`') bare += c;
      const size_t first = bare.find_first_not_of(' '), last = bare.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : bare.substr(first, last - first + 1));
    }
    rows.push_back(cells);
  }
  if (!rows.empty()) rows.erase(rows.begin());  // the heading row
  return rows;
}

TEST(Listings, HelpSaysEveryKeyOnItsCommandsLine) {
  const std::string help = Help();
  const std::string keys = help.substr(help.find("Keys:"));
  for (const host::ViewerCommandText& command : host::kViewerCommands) {
    // Its first 40 characters, which the first line always holds.
    const size_t at = keys.find(std::string(command.help.substr(0, 40)));
    ASSERT_NE(at, std::string::npos) << command.name;
    const std::string line = keys.substr(keys.rfind('\n', at) + 1, at - keys.rfind('\n', at) - 1);
    for (const host::ViewerKey& key : host::kViewerKeys) {
      if (key.command != command.command) continue;
      EXPECT_NE(line.find(std::string(key.label)), std::string::npos)
          << key.label << " on the line of " << command.name << ": " << line;
    }
  }
}

TEST(Listings, ReadmeKeysAreTheTablesKeys) {
  std::set<std::string> readme;
  for (const auto& row : ReadmeTable("## Keys")) {
    const std::string& keys = row.at(0);  // "Esc, q"; ", " itself is "`,`"
    for (size_t from = 0;;) {
      const size_t comma = keys.find(", ", from + 1);
      readme.insert(keys.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 2;
    }
  }
  std::set<std::string> table = {"a double click"};  // the window's mouse, not a key
  for (const host::ViewerKey& key : host::kViewerKeys) table.insert(std::string(key.label));
  EXPECT_EQ(readme, table);
}

TEST(Listings, ReadmePositionsAreListPositions) {
  music::KitOptions kit;
  kit.song_path = VILKUSET_SONG;
  const std::optional<host::SongPass> pass = host::WalkFirstPass(kit);
  ASSERT_TRUE(pass);
  std::vector<std::optional<platform::Ticks>> starts(kLastPosition + 1);
  for (const host::SongPass::Entry& entry : pass->entries) {
    const auto p = static_cast<size_t>(entry.position);
    if (p < starts.size() && !starts[p]) starts[p] = entry.time;
  }
  std::ostringstream listed;
  host::PrintPositions(listed, starts);
  std::ostringstream readme;
  readme << "pos  start  scene           what happens\n";
  for (const auto& row : ReadmeTable("## Positions")) {
    ASSERT_EQ(row.size(), 4u);
    char line[96];
    std::snprintf(line, sizeof line, "%3d  %5s  %-14s  ", std::stoi(row[0]), row[1].c_str(),
                  row[2].c_str());
    readme << line << row[3] << '\n';
  }
  EXPECT_EQ(readme.str(), listed.str());
}

}  // namespace
