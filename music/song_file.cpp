#include "music/song_file.h"

#include <filesystem>
#include <vector>

#include "music/module_file.h"

namespace music {

std::string ResolveSongPath(const KitOptions& options, const char* file_name) {
  if (!options.song_path.empty()) return options.song_path;
  std::error_code error;
  if (std::filesystem::exists(file_name, error)) return file_name;
  for (const std::string& folder : options.song_search_path) {
    const auto candidate = std::filesystem::path(folder) / file_name;
    if (std::filesystem::exists(candidate, error)) return candidate.string();
  }
  return file_name;
}

std::unique_ptr<XmpSong> LoadSong(const std::string& path) {
  std::vector<uint8_t> file = ReadModuleFile(path);
  CheckModule(file);
  PrepareForPlayer(file);
  return std::make_unique<XmpSong>(file);
}

}  // namespace music
