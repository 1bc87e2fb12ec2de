#include "music/song_file.h"

#include <filesystem>
#include <vector>

#include "music/kit_error.h"
#include "music/module_file.h"

namespace music {

std::vector<std::string> SongPlaces(const KitOptions& options, const char* file_name) {
  if (!options.song_path.empty()) return {options.song_path};
  std::vector<std::string> places{file_name};
  for (const std::string& folder : options.song_search_path)
    places.push_back((std::filesystem::path(folder) / file_name).string());
  return places;
}

std::string ResolveSongPath(const KitOptions& options, const char* file_name) {
  const std::vector<std::string> places = SongPlaces(options, file_name);
  std::error_code error;
  for (const std::string& place : places)
    if (std::filesystem::exists(place, error)) return place;
  return places.front();
}

std::string WithPlacesTried(const std::string& text, const std::vector<std::string>& places,
                            const std::string& tried, bool searched) {
  if (text == kUnableToOpenFile || text == kUnableToReadFile) return text + " (" + tried + ")";
  if (text != kFileDoesNotExist) return searched ? text + " (" + tried + ")" : text;
  if (places.empty()) return text;
  // A long $XDG_DATA_DIRS would make one line of many kilobytes: the first few, then a count.
  constexpr size_t kFoldersNamed = 6;
  std::string line = text + " (" + places.front();
  for (size_t i = 1; i < places.size() && i <= kFoldersNamed; ++i) {
    line += i == 1 ? "; also looked in " : ", ";
    line += std::filesystem::path(places[i]).parent_path().string();
  }
  if (places.size() > kFoldersNamed + 1)
    line += " and " + std::to_string(places.size() - 1 - kFoldersNamed) + " more folders";
  return line + ")";
}

std::unique_ptr<XmpSong> LoadSong(const std::string& path) {
  std::vector<uint8_t> file = ReadModuleFile(path);
  CheckModule(file);
  PrepareForPlayer(file);
  return std::make_unique<XmpSong>(file);
}

}  // namespace music
