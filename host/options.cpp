#include "host/options.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace host {

std::variant<Options, int> ParseOptions(int argc, char** argv) {
  Options o;
  CLI::App app{"vilkuset: a DOS-era demo, ported. The song is the clock; sit back and watch."};
  app.name("vilkuset");
  app.set_version_flag("--version", std::string(VILKUSET_VERSION));
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen (F11 or Alt+Enter toggles)");
  app.add_option("--scale", o.scale, "Window size as a multiple of 320 x 240")
      ->check(CLI::Range(1, 12));
  app.add_option("--fps", o.frames_per_second,
                 "Frames drawn a second (default: one per refresh, 70.086; 0: unpaced, in a "
                 "recording as fast as a period PC's video bus allows)")
      ->check(CLI::Range(0.0, 100000.0));
  app.add_option("--heap", o.heap_bytes, "Bytes of DOS heap for the program")
      ->check(CLI::Range(size_t{0}, size_t{1} << 30));
  app.add_option("--sound", o.sound, "Sound output")
      ->check(CLI::IsMember({"auto", "host", "none"}));
  app.add_option("--song", o.song, "Play another MOD file instead of vilkuset.mod");
  app.add_option("--display", o.display, "Where to show the presentation")
      ->check(CLI::IsMember({"auto", "window", "terminal"}));
  app.add_option("--record", o.record,
                 "Render offline to a directory of PNG frames, a .wav file, or a .mp4/.mkv/.webm");
  app.add_option("--record-from", o.record_from, "Record only from this song position")
      ->check(CLI::Range(0, 255));
  app.add_option("--record-to", o.record_to, "Record only up to this song position")
      ->check(CLI::Range(0, 255));
  app.add_option("--record-size", o.record_size, "Video size WxH, shown at 4:3 (default 640x400)");
  app.add_flag("--overwrite", o.overwrite, "Replace an existing recording");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "vilkuset " << VILKUSET_VERSION << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "vilkuset: " << e.what() << "\n" << app.help();
    return 2;
  }
  return o;
}

}  // namespace host
