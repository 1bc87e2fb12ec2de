// vilkuset: plays the presentation in a window or a terminal, or records it offline. The only
// code that reads the command line's options: the session is made from the settings every
// output shares (host/app/session_settings), and the output chosen receives it with a small
// settings struct of its own.
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "host/app/options.h"
#include "host/app/play.h"
#include "host/app/position_list.h"
#include "host/app/session_settings.h"
#include "host/record/record_session.h"
#include "host/record/screenshot.h"
#include "host/session/song_pass.h"
#include "music/kit_error.h"
#include "music/kit_options.h"
#include "scenes/scenes.h"

namespace {

host::RecordJob RecordJobFor(const host::Options& o) {
  host::RecordJob job;
  job.path = o.record;
  job.range = {o.record_from, o.record_to};
  job.seconds = o.record_seconds;
  job.size = o.record_size;
  job.quality = o.record_quality;
  job.frames_per_second = o.record_fps;
  job.sound_rate = o.record_audio_rate;
  job.overwrite = o.overwrite;
  job.inside = o.record_inside;
  job.show_progress = isatty(STDERR_FILENO) != 0;
  return job;
}

// What the window and the terminal share of the viewer's: the time in the status line, and
// the screenshot key's file in the working folder.
host::ViewerSettings ViewerSettingsFor(const music::KitOptions& kit) {
  return {host::PresentationLength(kit), host::TakeScreenshot};
}

int Play(const host::Options& options) {
  const host::SessionSettings shared = host::SessionSettingsFor(options);
  host::PlayChoice choice;
  choice.display = options.display;
  // The program's own environment variables, read here only.
  const char* stats = std::getenv("VILKUSET_STATS");
  const char* painter = std::getenv("VILKUSET_WINDOW");
  choice.window.fullscreen = options.fullscreen;
  choice.window.scale = options.scale;
  choice.window.present = options.present;
  choice.window.painter = painter != nullptr ? painter : "";
  choice.window.stats = choice.terminal.stats = stats != nullptr && std::string_view(stats) == "1";
  choice.vga_rate = options.vga_rate;
  choice.terminal.graphics = options.terminal_graphics;
  choice.window.song = choice.terminal.song = *shared.kit;
  return host::Play(choice, shared, ViewerSettingsFor(*shared.kit));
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

// What was printed for the reader (the help, the version, the positions) reached it, or the
// program failed: a full disk or a closed pipe is not a success.
int Printed(int code) {
  errno = 0;
  std::cout.flush();
  if (std::cout) return code;
  const int error = errno;
  std::cerr << "vilkuset: cannot write to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return 1;
}

int Main(int argc, char** argv) {
  // A reader of our output that has gone is a failed write, not the end of the program: a
  // recording is still finished and its temporary files removed.
  std::signal(SIGPIPE, SIG_IGN);
  auto parsed = host::ParseOptions(argc, argv);
  if (const int* code = std::get_if<int>(&parsed)) return *code == 0 ? Printed(0) : *code;
  const host::Options& options = std::get<host::Options>(parsed);

  if (options.list_positions) return Printed(ListPositions(host::KitOptionsFor(options)));
  if (!options.record.empty())
    return host::RecordPresentation(RecordJobFor(options), host::SessionSettingsFor(options),
                                    std::cerr);
  const int code = Play(options);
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
