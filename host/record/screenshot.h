#pragma once
// The viewer's screenshot: the refresh on screen as the same 320 x 200 indexed PNG a folder
// recording writes for it, named after where it stands, in the working folder.
#include <filesystem>
#include <string>

#include "host/display/frame_exchange.h"

namespace host {

// "vilkuset-position12-row34-refresh006789.png": the song pair and the refresh's number (the
// name of the same refresh's file in a folder recording is 006789.png).
std::string ScreenshotName(const Frame& frame);

// Writes `frame` into `folder` under ScreenshotName, or with "-2", "-3" ... before ".png" when
// that name is taken; gives the path written. Throws RecordError.
std::filesystem::path WriteScreenshot(const Frame& frame, const std::filesystem::path& folder);

// A screenshot key: writes `frame` into the working folder; what the status line says of it
// ("wrote vilkuset-...png", or why not, which also goes to standard error).
std::string TakeScreenshot(const Frame& frame);

}  // namespace host
