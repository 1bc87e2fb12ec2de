#pragma once
// The viewer's keys, one row a key, as every output reads them: the window by SDL's key name, the
// terminal by the bytes it sends, the page by the browser's key name. A new key is a new row.
#include <array>
#include <optional>
#include <string_view>

#include "host/viewer/viewer_status.h"

namespace host {

struct ViewerKey {
  ViewerCommand command;
  std::string_view window;  // SDL_GetKeyName's name
  std::string_view page;    // KeyboardEvent.key
  // What a terminal sends: a byte, or an escape sequence after ESC (in either cursor mode).
  std::array<std::string_view, 4> terminal;
  bool repeats;  // held down, it acts again at each repeat
};

inline constexpr ViewerKey kViewerKeys[] = {
    {ViewerCommand::kTogglePause, "Space", " ", {" "}, false},
    {ViewerCommand::kPrevious, "Left", "ArrowLeft", {"\x1b[D", "\x1bOD"}, true},
    {ViewerCommand::kNext, "Right", "ArrowRight", {"\x1b[C", "\x1bOC"}, true},
    {ViewerCommand::kFromStart, "Home", "Home", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, false},
    {ViewerCommand::kQuit, "Escape", "", {"\x1b"}, false},
    {ViewerCommand::kQuit, "Q", "", {"q", "Q"}, false},
    {ViewerCommand::kStepForward, ".", ".", {"."}, true},
    {ViewerCommand::kStepBack, ",", ",", {","}, true},
    {ViewerCommand::kScreenshot, "S", "s", {"s"}, false},
    {ViewerCommand::kMute, "M", "m", {"m"}, false},
    {ViewerCommand::kVolumeDown, "9", "9", {"9"}, true},
    {ViewerCommand::kVolumeUp, "0", "0", {"0"}, true},
    {ViewerCommand::kInside, "I", "i", {"i"}, false},
    // The window's; the page has its own (F, a double click), a terminal none.
    {ViewerCommand::kFullScreen, "F", "", {}, false},
};

// The row of the window's key `name`, if it is one of the viewer's.
inline const ViewerKey* WindowKey(std::string_view name) {
  for (const ViewerKey& key : kViewerKeys) {
    if (!key.window.empty() && key.window == name) return &key;
  }
  return nullptr;
}

// The command of the terminal's `bytes` (one byte, or a whole escape sequence), if one.
inline std::optional<ViewerCommand> TerminalKey(std::string_view bytes) {
  for (const ViewerKey& key : kViewerKeys) {
    for (const std::string_view sent : key.terminal) {
      if (!sent.empty() && sent == bytes) return key.command;
    }
  }
  return std::nullopt;
}

}  // namespace host
