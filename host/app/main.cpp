// vilkuset: plays the presentation in a window or a terminal, or records it offline. The only
// code that reads the command line's options: each output gets its own small settings, and the
// settings every output shares go to the session, which applies them.
#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "host/app/options.h"
#include "host/app/position_list.h"
#include "host/app/song_search_path.h"
#include "host/record/presentation_length.h"
#include "host/record/record_session.h"
#include "host/record/screenshot.h"
#include "host/sound/open_sound_device.h"
#include "host/terminal/play_in_terminal.h"
#include "host/window/play_in_window.h"
#include "music/kit_error.h"
#include "music/kit_options.h"
#include "scenes/scenes.h"

namespace {

music::KitOptions KitOptionsFor(const host::Options& o) {
  music::KitOptions kit;
  kit.sound = o.sound;
  kit.host_device = host::OpenHostSoundDevice;
  kit.song_path = o.song;
  kit.song_search_path = host::SongSearchPath();
  return kit;
}

host::SessionSettings SessionSettingsFor(const host::Options& o) {
  host::SessionSettings session;
  session.machine.frames_per_second = o.frames_per_second;
  if (o.heap_bytes != 0) session.machine.heap_bytes = o.heap_bytes;
  session.machine.console_prefix = "vilkuset: ";
  session.gentle = o.gentle;
  session.start = o.start;
  session.kit = KitOptionsFor(o);
  return session;
}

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

// A window when one opens, else the terminal when standard output is one.
int Play(const host::Options& options) {
  const host::SessionSettings session = SessionSettingsFor(options);
  const host::ViewerSettings viewer = ViewerSettingsFor(*session.kit);
  std::string window_error, terminal_error;
  if (options.display != host::DisplayChoice::kTerminal) {
    const int code =
        host::PlayInWindow({options.fullscreen, options.scale, options.present, options.vga_rate},
                           viewer, session, window_error);
    if (code >= 0) return code;
    if (options.display == host::DisplayChoice::kWindow || !isatty(STDOUT_FILENO)) {
      std::cerr << "vilkuset: cannot open a window (" << window_error
                << "); use --record FILE to render the presentation to a file instead\n";
      return 1;
    }
  }
  const int code =
      host::PlayInTerminal({options.terminal_graphics}, viewer, session, terminal_error);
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
  // A reader of our output that has gone is a failed write, not the end of the program: a
  // recording is still finished and its temporary files removed.
  std::signal(SIGPIPE, SIG_IGN);
  auto parsed = host::ParseOptions(argc, argv);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  const host::Options& options = std::get<host::Options>(parsed);

  if (options.list_positions) return ListPositions(KitOptionsFor(options));
  if (!options.record.empty()) {
    return host::RunRecording(RecordJobFor(options), SessionSettingsFor(options),
                              KitOptionsFor(options), std::cerr);
  }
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
