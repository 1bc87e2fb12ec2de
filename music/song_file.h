#pragma once
// Finding and loading the song: what the kit does at LoadModule, and what the host does to
// learn ahead how long the song takes to reach a point.
#include <memory>
#include <string>
#include <vector>

#include "music/kit_options.h"
#include "music/xmp_song.h"

namespace music {

// The places the song named `file_name` may be, in the order they are tried: options.song_path
// alone when set, else the name as given (the working folder), then the name in each folder of
// options.song_search_path.
std::vector<std::string> SongPlaces(const KitOptions& options, const char* file_name);

// The first of SongPlaces that exists, else the first of them.
std::string ResolveSongPath(const KitOptions& options, const char* file_name);

// A KitError's text with the file it concerns: the places tried when the song was not found
// where it was looked for ("File does not exist (vilkuset.mod; also looked in
// /usr/share/vilkuset)", the folders after the first few counted rather than named); the file
// `tried` when it could not be opened or read ("Unable to open file (songs/)"), and when the
// search found something there that is no song ("Invalid module file (vilkuset.mod)"). A song
// the viewer named (`searched` false) is named by them already in any other error.
std::string WithPlacesTried(const std::string& text, const std::vector<std::string>& places,
                            const std::string& tried, bool searched);

// The file at `path` read, checked, prepared for the player and loaded; throws KitError.
std::unique_ptr<XmpSong> LoadSong(const std::string& path);

}  // namespace music
