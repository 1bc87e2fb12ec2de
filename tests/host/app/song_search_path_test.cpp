// Where the program looks for its song when the working folder has none: beside the program,
// an installation's data folder, then $XDG_DATA_DIRS.
#include "host/app/song_search_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SongSearchPath, BesideTheProgramThenTheDataFolders) {
  struct Case {
    const char* name;
    std::string program, installed;
    const char* xdg;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"a build",
       "/src/build/release/vilkuset",
       "/usr/local/share/vilkuset",
       nullptr,
       {"/src/build/release", "/src/build/share/vilkuset", "/usr/local/share/vilkuset",
        "/usr/share/vilkuset"}},
      {"installed, each folder once",
       "/usr/bin/vilkuset",
       "/usr/share/vilkuset",
       "/usr/share:/opt/data/",
       {"/usr/bin", "/usr/share/vilkuset", "/opt/data/vilkuset"}},
      {"empty XDG_DATA_DIRS is the default",
       "",
       "",
       "",
       {"/usr/local/share/vilkuset", "/usr/share/vilkuset"}},
      {"relative and empty entries left out", "", "", "data::/srv", {"/srv/vilkuset"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::SongSearchPath(c.program, c.installed, c.xdg), c.folders);
  }
}

}  // namespace
