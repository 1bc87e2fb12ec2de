#pragma once
// The program's icon: a plasma in the VGA palette's brightest hues on a rounded dark screen,
// drawn at any size as an RGBA PNG file for the desktop's icon theme.
#include <string>

namespace picturemaker {

// Returns an empty string on success, otherwise what went wrong.
std::string WriteIcon(int size, const std::string& path);

}  // namespace picturemaker
