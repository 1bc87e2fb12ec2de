// vilkuset: plays the presentation in a window or a terminal, or records it offline. The only
// code that reads the command line's options: each output gets its own small settings, and the
// settings every output shares go to the session, which applies them.
#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>

#include "host/app/options.h"
#include "host/record/record_session.h"
#include "host/sound/open_sound_device.h"
#include "host/terminal/play_in_terminal.h"
#include "host/window/play_in_window.h"
#include "music/kit_options.h"

namespace {

music::KitOptions KitOptionsFor(const host::Options& o) {
  music::KitOptions kit;
  kit.sound = o.sound;
  kit.host_device = host::OpenHostSoundDevice;
  kit.song_path = o.song;
  if (*music::kInstalledDataDir != '\0') kit.song_search_path.push_back(music::kInstalledDataDir);
  // An installation moved elsewhere (or made with --prefix at install time) keeps its song
  // beside the program, in ../share/vilkuset.
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) kit.song_search_path.push_back(program.parent_path() / ".." / "share" / "vilkuset");
  return kit;
}

host::SessionSettings SessionSettingsFor(const host::Options& o) {
  host::SessionSettings session;
  session.machine.frames_per_second = o.frames_per_second;
  if (o.heap_bytes != 0) session.machine.heap_bytes = o.heap_bytes;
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
  job.overwrite = o.overwrite;
  job.show_progress = isatty(STDERR_FILENO) != 0;
  return job;
}

// A window when one opens, else the terminal when standard output is one.
int Play(const host::Options& options) {
  const host::SessionSettings session = SessionSettingsFor(options);
  std::string window_error, terminal_error;
  if (options.display != host::DisplayChoice::kTerminal) {
    const int code =
        host::PlayInWindow({options.fullscreen, options.scale, options.present, options.vga_rate},
                           session, window_error);
    if (code >= 0) return code;
    if (options.display == host::DisplayChoice::kWindow || !isatty(STDOUT_FILENO)) {
      std::cerr << "vilkuset: cannot open a window (" << window_error
                << "); use --record FILE to render the presentation to a file instead\n";
      return 1;
    }
  }
  const int code = host::PlayInTerminal({options.terminal_graphics}, session, terminal_error);
  if (code >= 0) return code;
  std::cerr << "vilkuset: cannot play in this terminal (" << terminal_error
            << "); use --record FILE to render the presentation to a file instead\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader of our output that has gone is a failed write, not the end of the program: a
  // recording is still finished and its temporary files removed.
  std::signal(SIGPIPE, SIG_IGN);
  auto parsed = host::ParseOptions(argc, argv);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  const host::Options& options = std::get<host::Options>(parsed);

  if (!options.record.empty()) {
    return host::RunRecording(RecordJobFor(options), SessionSettingsFor(options),
                              KitOptionsFor(options), std::cerr);
  }
  const int code = Play(options);
  SDL_Quit();  // what SDL keeps across its subsystems (hints, driver lists) goes too
  return code;
}
