#pragma once
// Finding and loading the song: what the kit does at LoadModule, and what the host does to
// learn ahead how long the song takes to reach a point.
#include <memory>
#include <string>

#include "music/kit_options.h"
#include "music/xmp_song.h"

namespace music {

// Where the song named `file_name` is: options.song_path when set, else the name as given when
// it exists, else the first folder of options.song_search_path that holds it, else the name.
std::string ResolveSongPath(const KitOptions& options, const char* file_name);

// The file at `path` read, checked, prepared for the player and loaded; throws KitError.
std::unique_ptr<XmpSong> LoadSong(const std::string& path);

}  // namespace music
