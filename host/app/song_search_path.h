#pragma once
// Where the program looks for its song when it is not in the working folder: beside the program
// (a build), the data folder of an installation moved elsewhere (../share/vilkuset from the
// program), the folder it was installed with, then each of $XDG_DATA_DIRS.
#include <string>
#include <vector>

namespace host {

// `program`: the program's own path (empty when unknown); `installed`: the build's data folder
// ("" for none); `xdg_data_dirs`: the variable's value (null when unset). Folders named twice
// are kept once, at their first place.
std::vector<std::string> SongSearchPath(const std::string& program, const std::string& installed,
                                        const char* xdg_data_dirs);

// The same for this process.
std::vector<std::string> SongSearchPath();

}  // namespace host
