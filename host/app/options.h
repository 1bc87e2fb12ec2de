#pragma once
// The command line. Started with no options the program plays the presentation in a window.
// Only main reads Options: each output takes its own settings, made from them there.
#include <optional>
#include <string>
#include <variant>

#include "host/terminal/terminal_picture.h"
#include "host/window/play_in_window.h"
#include "music/kit_options.h"

namespace host {

enum class DisplayChoice { kAuto, kWindow, kTerminal };

struct Options {
  bool fullscreen = false;
  int scale = 3;                            // window of 320 x 240 times this
  std::optional<double> frames_per_second;  // unset: one frame per refresh; 0: unpaced
  size_t heap_bytes = 0;                    // 0: the machine's default
  music::SoundChoice sound = music::SoundChoice::kAuto;
  std::string song;  // another module file
  DisplayChoice display = DisplayChoice::kAuto;
  TerminalGraphicsChoice terminal_graphics = TerminalGraphicsChoice::kAuto;
  std::string record;  // a directory, a .wav or a video file
  std::optional<int> record_from;
  std::optional<int> record_to;
  std::optional<double> record_seconds;  // the most a recording holds
  std::string record_size;               // WxH
  std::string record_quality;            // lossless, high or normal
  int record_fps = 0;                    // 60, 50 or 30; 0 for the refresh rate
  int record_audio_rate = 0;             // 44100 or 48000; 0 for the output's own
  bool overwrite = false;
  bool record_inside = false;
  bool gentle = false;       // flashes kept within the flash rules
  std::optional<int> start;  // the song position to begin at
  PresentChoice present = PresentChoice::kAuto;
  VgaRate vga_rate = VgaRate::kVga;
  bool list_positions = false;  // print the song's positions and end
};

// Options, or the exit code to end with at once (after --help, --version or a bad option,
// which has been reported).
std::variant<Options, int> ParseOptions(int argc, char** argv);

}  // namespace host
