// vilkuset: plays the presentation in a window or a terminal, or records it offline.
#include <SDL.h>
#include <unistd.h>

#include <iostream>

#include "host/app/options.h"
#include "host/app/position_list.h"
#include "host/app/song_search_path.h"
#include "host/record/presentation_length.h"
#include "host/record/record.h"
#include "host/sound/open_sound_device.h"
#include "host/terminal/play_in_terminal.h"
#include "host/window/play_in_window.h"
#include "music/kit_error.h"
#include "music/kit_options.h"
#include "scenes/scenes.h"

namespace {

platform::MachineConfig MachineConfigFor(const host::Options& o) {
  platform::MachineConfig config;
  config.frames_per_second = o.frames_per_second;
  if (o.heap_bytes != 0) config.heap_bytes = o.heap_bytes;
  config.console_prefix = "vilkuset: ";
  return config;
}

music::KitOptions KitOptionsFor(const host::Options& o) {
  music::KitOptions kit;
  kit.sound = o.sound;
  kit.host_device = host::OpenHostSoundDevice;
  kit.song_path = o.song;
  kit.song_search_path = host::SongSearchPath();
  return kit;
}

// How long the presentation runs with this song: to its end, or to where the song starts over.
std::optional<platform::Ticks> PresentationLength(const music::KitOptions& kit) {
  const std::optional<host::SongPass> pass = host::WalkFirstPass(kit);
  if (!pass) return std::nullopt;
  return pass->presentation_end ? pass->presentation_end : pass->started_over;
}

// A window when one opens, else the terminal when standard output is one.
int Play(const host::Options& options, const music::KitOptions& kit) {
  const platform::MachineConfig config = MachineConfigFor(options);
  const std::optional<platform::Ticks> length = PresentationLength(kit);
  std::string window_error, terminal_error;
  if (options.display != host::DisplayChoice::kTerminal) {
    const int code = host::PlayInWindow(options, config, length, window_error);
    if (code >= 0) return code;
    if (options.display == host::DisplayChoice::kWindow || !isatty(STDOUT_FILENO)) {
      std::cerr << "vilkuset: cannot open a window (" << window_error
                << "); use --record FILE to render the presentation to a file instead\n";
      return 1;
    }
  }
  const int code = host::PlayInTerminal(options, config, length, terminal_error);
  if (code >= 0) return code;
  std::cerr << "vilkuset: cannot play in this terminal (" << terminal_error
            << "); use --record FILE to render the presentation to a file instead\n";
  return 1;
}

// --list-positions: the table, with when each position first starts in the song's first pass.
int ListPositions(const music::KitOptions& kit) {
  const std::optional<host::SongPass> pass = host::WalkFirstPass(kit);
  std::vector<std::optional<platform::Ticks>> starts(kLastPosition + 1);
  if (pass) {
    for (const host::SongPass::Entry& entry : pass->entries) {
      const auto p = static_cast<size_t>(entry.position);
      if (p < starts.size() && !starts[p]) starts[p] = entry.time;
    }
  }
  host::PrintPositions(std::cout, starts);
  if (pass) return 0;
  std::cerr << "vilkuset: the song cannot be read, so the start times are left out (play it to "
               "see why)\n";
  return 1;
}

int Main(int argc, char** argv) {
  auto parsed = host::ParseOptions(argc, argv);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  const host::Options& options = std::get<host::Options>(parsed);

  const music::KitOptions kit = KitOptionsFor(options);
  if (options.list_positions) return ListPositions(kit);
  if (!options.record.empty()) return host::Record(options, MachineConfigFor(options), kit);
  music::ConfigureKit(kit);
  const int code = Play(options, kit);
  SDL_Quit();  // what SDL keeps across its subsystems (hints, driver lists) goes too
  return code;
}

}  // namespace

// Whatever fails is said in one line and ends the program with exit code 1; nothing is left
// to abort it.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const music::KitError& error) {
    std::cerr << "vilkuset: MIDAS Error: " << error.text << "\n";
  } catch (const std::exception& error) {
    std::cerr << "vilkuset: " << error.what() << "\n";
  }
  return 1;
}
