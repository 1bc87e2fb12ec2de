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
  // SDL_GetKeyName's name, after "Alt+" while Alt is held (the window reads no other modifier)
  std::string_view window;
  std::string_view page;  // KeyboardEvent.key
  // What a terminal sends: a byte, or an escape sequence after ESC (in either cursor mode).
  std::array<std::string_view, 4> terminal;
  bool repeats;            // held down, it acts again at each repeat
  std::string_view label;  // how --help and the README name it
};

inline constexpr ViewerKey kViewerKeys[] = {
    {ViewerCommand::kTogglePause, "Space", " ", {" "}, false, "Space"},
    {ViewerCommand::kPrevious, "Left", "ArrowLeft", {"\x1b[D", "\x1bOD"}, true, "Left"},
    {ViewerCommand::kNext, "Right", "ArrowRight", {"\x1b[C", "\x1bOC"}, true, "Right"},
    {ViewerCommand::kFromStart,
     "Home",
     "Home",
     {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"},
     false,
     "Home"},
    {ViewerCommand::kQuit, "Escape", "", {"\x1b"}, false, "Esc"},
    {ViewerCommand::kQuit, "Q", "", {"q", "Q"}, false, "q"},
    {ViewerCommand::kStepForward, ".", ".", {"."}, true, "."},
    {ViewerCommand::kStepBack, ",", ",", {","}, true, ","},
    {ViewerCommand::kScreenshot, "S", "s", {"s"}, false, "s"},
    {ViewerCommand::kMute, "M", "m", {"m"}, false, "m"},
    {ViewerCommand::kVolumeDown, "9", "9", {"9"}, true, "9"},
    {ViewerCommand::kVolumeUp, "0", "0", {"0"}, true, "0"},
    {ViewerCommand::kInside, "I", "i", {"i"}, false, "i"},
    // The window's; the page has its own (F, a double click), a terminal none.
    {ViewerCommand::kFullScreen, "F", "", {}, false, "f"},
    {ViewerCommand::kFullScreen, "F11", "", {}, false, "F11"},
    {ViewerCommand::kFullScreen, "Alt+Return", "", {}, false, "Alt+Enter"},
};

// What each command is called (the page's script acts on these names) and what --help says it
// does, in the order --help lists them.
struct ViewerCommandText {
  ViewerCommand command;
  std::string_view name;
  std::string_view help;
};

inline constexpr ViewerCommandText kViewerCommands[] = {
    {ViewerCommand::kTogglePause, "pause", "Pause or go on"},
    {ViewerCommand::kPrevious, "previous",
     "To the start of this song position when more than a second into it, else of the "
     "previous one"},
    {ViewerCommand::kNext, "next", "To the start of the next song position"},
    {ViewerCommand::kFromStart, "from-start", "From the beginning"},
    {ViewerCommand::kStepForward, "step-forward", "While paused: one refresh on"},
    {ViewerCommand::kStepBack, "step-back", "While paused: one refresh back"},
    {ViewerCommand::kScreenshot, "screenshot",
     "Write the picture shown as a PNG in the working folder"},
    {ViewerCommand::kMute, "mute", "Mute or unmute"},
    {ViewerCommand::kVolumeDown, "volume-down", "Volume down"},
    {ViewerCommand::kVolumeUp, "volume-up", "Volume up"},
    {ViewerCommand::kInside, "inside",
     "The inside view on or off: the song as a tracker shows it, the palette, the scene"},
    {ViewerCommand::kQuit, "quit", "End"},
    {ViewerCommand::kFullScreen, "full-screen",
     "Full screen on or off (the window; a double click too)"},
};

// The name of `command` in kViewerCommands.
inline std::string_view CommandName(ViewerCommand command) {
  for (const ViewerCommandText& text : kViewerCommands) {
    if (text.command == command) return text.name;
  }
  return "";
}

// The command named `name` in kViewerCommands, if one is.
inline std::optional<ViewerCommand> CommandNamed(std::string_view name) {
  for (const ViewerCommandText& text : kViewerCommands) {
    if (text.name == name) return text.command;
  }
  return std::nullopt;
}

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
