#include "host/app/song_search_path.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "music/kit_options.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// What the XDG base directory rules take when the variable is unset or empty.
constexpr const char* kDefaultDataDirs = "/usr/local/share:/usr/share";

void Add(std::vector<std::string>& folders, const fs::path& folder) {
  const std::string name = folder.lexically_normal().string();
  if (std::find(folders.begin(), folders.end(), name) == folders.end()) folders.push_back(name);
}

}  // namespace

std::vector<std::string> SongSearchPath(const std::string& program, const std::string& installed,
                                        const char* xdg_data_dirs) {
  std::vector<std::string> folders;
  if (!program.empty()) {
    const fs::path beside = fs::path(program).parent_path();
    Add(folders, beside);
    Add(folders, beside / ".." / "share" / "vilkuset");
  }
  if (!installed.empty()) Add(folders, installed);
  std::string_view dirs =
      xdg_data_dirs != nullptr && *xdg_data_dirs != '\0' ? xdg_data_dirs : kDefaultDataDirs;
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    // Relative entries are to be ignored, as the rules say.
    if (!dir.empty() && dir.front() == '/') Add(folders, fs::path(dir) / "vilkuset");
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }
  return folders;
}

std::vector<std::string> SongSearchPath() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return SongSearchPath(error ? std::string{} : program.string(), music::kInstalledDataDir,
                        std::getenv("XDG_DATA_DIRS"));
}

}  // namespace host
