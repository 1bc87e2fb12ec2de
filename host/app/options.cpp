#include "host/app/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "scenes/scenes.h"

namespace host {
namespace {

// The values an option takes, in the order the help lists them, each with what it means.
template <class Choice>
using Choices = std::vector<std::pair<std::string, Choice>>;

const Choices<music::SoundChoice> kSoundChoices = {{"auto", music::SoundChoice::kAuto},
                                                   {"host", music::SoundChoice::kHost},
                                                   {"none", music::SoundChoice::kNone}};
const Choices<DisplayChoice> kDisplayChoices = {{"auto", DisplayChoice::kAuto},
                                                {"window", DisplayChoice::kWindow},
                                                {"terminal", DisplayChoice::kTerminal}};
const Choices<TerminalGraphicsChoice> kTerminalGraphicsChoices = {
    {"auto", TerminalGraphicsChoice::kAuto},
    {"kitty", TerminalGraphicsChoice::kKitty},
    {"sixel", TerminalGraphicsChoice::kSixel},
    {"blocks", TerminalGraphicsChoice::kBlocks}};
const Choices<PresentChoice> kPresentChoices = {{"auto", PresentChoice::kAuto},
                                                {"display", PresentChoice::kDisplay},
                                                {"source", PresentChoice::kSource}};
const Choices<VgaRate> kVgaRates = {{"vga", VgaRate::kVga}, {"host", VgaRate::kHost}};

template <class Choice>
std::vector<std::string> Names(const Choices<Choice>& choices) {
  std::vector<std::string> names;
  for (const auto& [name, choice] : choices) names.push_back(name);
  return names;
}

// `name` has passed the option's check against Names(choices).
template <class Choice>
Choice Chosen(const Choices<Choice>& choices, const std::string& name) {
  for (const auto& [n, choice] : choices)
    if (n == name) return choice;
  return choices.front().second;
}

// At least two spaces between an option and its description, which help2man needs to tell them
// apart for the manual page (CLI11 leaves one when the option is one short of its column).
class HelpFormat : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    return CLI::Formatter::make_option_opts(option) + " ";
  }
};

// The viewer's keys, listed after the options (the manual page makes a section of them).
constexpr const char* kKeysHelp =
    "Keys:\n"
    "  Space                       Pause or go on\n"
    "  Left, Right                 To the start of the previous or next song position\n"
    "  Home                        From the beginning\n"
    "  Esc, q                      End\n"
    "  F11, Alt+Enter              Full screen on or off\n";

// A number that is one: "nan" reads as a double, and every comparison of a range lets it by.
const CLI::Validator kFinite(
    [](std::string& text) {
      double value = 0;
      return CLI::detail::lexical_cast(text, value) && std::isfinite(value)
                 ? std::string()
                 : std::string("not a number");
    },
    "", "finite");

// CLI11's message with every value longer than a line cut, so that one bad argument of
// thousands of characters is still one short line.
std::string CutValues(std::string message, int argc, char** argv) {
  constexpr size_t kMost = 80;
  for (int i = 1; i < argc; ++i) {
    const std::string value = argv[i];
    if (value.size() <= kMost) continue;
    for (size_t at; (at = message.find(value)) != std::string::npos;)
      message.replace(at, value.size(), value.substr(0, kMost) + "...");
  }
  return message;
}

}  // namespace

std::variant<Options, int> ParseOptions(int argc, char** argv) {
  Options o;
  std::string sound = "auto", display = "auto", terminal_graphics = "auto";
  std::string present = "auto", vga_rate = "vga";
  CLI::App app{"vilkuset: a DOS-era demo, ported. The song is the clock; sit back and watch."};
  app.name("vilkuset");
  app.formatter(std::make_shared<HelpFormat>());
  app.footer(kKeysHelp);
  app.set_version_flag("--version", std::string(VILKUSET_VERSION));
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen (F11 or Alt+Enter toggles)");
  app.add_option("--scale", o.scale, "Window size as a multiple of 320 x 240")
      ->check(CLI::Range(1, 12));
  app.add_option("--fps", o.frames_per_second,
                 "Frames drawn a second (default: one per refresh, 70.086; 0: unpaced, in a "
                 "recording as fast as a period PC's video bus allows)")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 100000.0));
  app.add_option("--heap", o.heap_bytes, "Bytes of DOS heap for the program")
      ->check(CLI::Range(size_t{0}, size_t{1} << 30));
  app.add_option("--sound", sound, "Sound output")->check(CLI::IsMember(Names(kSoundChoices)));
  app.add_option("--song", o.song, "Play another MOD file instead of vilkuset.mod");
  app.add_option("--display", display, "Where to show the presentation")
      ->check(CLI::IsMember(Names(kDisplayChoices)));
  app.add_option("--terminal-graphics", terminal_graphics,
                 "How the terminal draws: real pixels (kitty, sixel) or half blocks; auto asks it")
      ->check(CLI::IsMember(Names(kTerminalGraphicsChoices)));
  app.add_option("--record", o.record,
                 "Render offline to a directory of PNG frames, a .wav file, or a .mp4/.mkv/.webm");
  app.add_option("--record-from", o.record_from,
                 "Record one span of the song: from the first moment it stands at this position")
      ->check(CLI::Range(0, 255));
  app.add_option("--record-to", o.record_to,
                 "... up to the moment it passes this position; then the recording ends")
      ->check(CLI::Range(0, 255));
  app.add_option("--record-seconds", o.record_seconds,
                 "Record at most this many seconds (a recording also ends where the song starts "
                 "over)")
      ->check(kFinite)
      ->check(CLI::Range(0.001, 1e7));
  app.add_option("--record-size", o.record_size, "Video size WxH, shown at 4:3 (default 640x400)");
  app.add_flag("--overwrite", o.overwrite, "Replace an existing recording");
  app.add_flag("--gentle", o.gentle,
               "Keep flashes within the flash rules (at most three a second) in every output");
  app.add_option("--start", o.start,
                 "Begin at this song position, as seeking there would (a recording: from there)")
      ->check(CLI::Range(0, static_cast<int>(kLastPosition)));
  app.add_option("--present", present,
                 "When the window presents: display (on its display's refreshes, the newest "
                 "each time), source (each refresh as it falls due, for fast or variable-refresh "
                 "displays); auto picks source where the display's rate is at least the machine's")
      ->check(CLI::IsMember(Names(kPresentChoices)));
  app.add_option("--vga-rate", vga_rate,
                 "The emulated display's refresh in the window: vga (70.086 Hz, the original's "
                 "timing) or host (the window's display's rate, so that no refresh is dropped; "
                 "a viewing choice: the song keeps its time, frame-counted motion follows the "
                 "host's rate; recordings keep vga)")
      ->check(CLI::IsMember(Names(kVgaRates)));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "vilkuset " << VILKUSET_VERSION << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "vilkuset: " << CutValues(e.what(), argc, argv) << " (see --help)\n";
    return 2;
  }
  if (app.count("--record") > 0 && o.record.empty()) {
    std::cerr << "vilkuset: --record needs a path\n";
    return 2;
  }
  o.sound = Chosen(kSoundChoices, sound);
  o.display = Chosen(kDisplayChoices, display);
  o.terminal_graphics = Chosen(kTerminalGraphicsChoices, terminal_graphics);
  o.present = Chosen(kPresentChoices, present);
  o.vga_rate = Chosen(kVgaRates, vga_rate);
  if (o.start && !o.record.empty()) {
    if (o.record_from) {
      std::cerr << "vilkuset: --start and --record-from both say where a recording begins; "
                   "give one\n";
      return 2;
    }
    o.record_from = o.start;
  }
  return o;
}

}  // namespace host
