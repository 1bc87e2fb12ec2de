/*
 * Declares the command line to CLI11 and turns a successful parse into an Options. Plain values
 * are bound straight to its fields. A choice by name goes through a table: AddChoice lists and
 * checks the table's names, the parse leaves the typed name in a local string, and Chosen maps it
 * to the enum afterwards. Rules that involve more than one option, such as those tied to --record,
 * can only be checked once the parse has succeeded, so they come last. A refusal is printed here
 * before 2 is returned.
 */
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

// The first row of each of these tables is also what Chosen falls back on, and it matches the name
// its string starts with in ParseOptions. A default changed there must still be a name in the
// table, since a starting value does not go through the option's check.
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

// Feeds both the help text and the check, so a row added to a table is listed and accepted without
// a second edit.
template <class Choice>
std::vector<std::string> Names(const Choices<Choice>& choices) {
  std::vector<std::string> names;
  for (const auto& [name, choice] : choices) names.push_back(name);
  return names;
}

// An option taking one of `choices` by name; the help lists them in the table's order.
template <class Choice>
CLI::Option* AddChoice(CLI::App& app, const std::string& option, std::string& name,
                       const Choices<Choice>& choices, const std::string& help) {
  std::string listed;
  // Only the first name goes in without a bar before it, so kSoundChoices becomes
  // "auto|host|none".
  for (const std::string& n : Names(choices)) listed += (listed.empty() ? "" : "|") + n;
  // CLI11 keeps a reference to `name` and writes to it during the parse, so the string must live
  // until then. When the option is not given, the string keeps the value it had.
  return app.add_option(option, name, help)
      ->option_text(listed)
      ->check(CLI::IsMember(Names(choices)));
}

// `name` has passed the option's check against Names(choices).
template <class Choice>
Choice Chosen(const Choices<Choice>& choices, const std::string& name) {
  for (const auto& [n, choice] : choices)
    if (n == name) return choice;
  // Reached only for a name that is not in the table, which the check and the starting values rule
  // out. An empty table would make front() undefined.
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
    "  Left                        To the start of this song position when more than a second\n"
    "                              into it, else of the previous one\n"
    "  Right                       To the start of the next song position\n"
    "  Home                        From the beginning\n"
    "  . and ,                     While paused: one refresh on, one refresh back\n"
    "  s                           Write the picture shown as a PNG in the working folder\n"
    "  m                           Mute or unmute\n"
    "  9, 0                        Volume down, up\n"
    "  i                           The inside view on or off: the song as a tracker shows it,\n"
    "                              the palette and the scene beside the picture\n"
    "  Esc, q                      End\n"
    "  f, F11, Alt+Enter           Full screen on or off (the window; a double click too)\n";

// What only a recording takes: given without --record, they would do nothing.
constexpr const char* kRecordingOnly[] = {"--record-from",       "--record-to",  "--record-seconds",
                                          "--record-size",       "--record-fps", "--record-quality",
                                          "--record-audio-rate", "--overwrite",  "--record-inside"};

// A number that is one: "nan" reads as a double, and every comparison of a range lets it by.
const CLI::Validator kFinite(
    [](std::string& text) {
      double value = 0;
      // CLI11 takes an empty string as a pass and other text as the complaint. Text that does not
      // read as a number and values such as "inf" end in the same message.
      return CLI::detail::lexical_cast(text, value) && std::isfinite(value)
                 ? std::string()
                 : std::string("not a number");
    },
    "", "finite");

// CLI11's message with every value longer than a line cut, so that one bad argument of
// thousands of characters is still one short line.
std::string CutValues(std::string message, int argc, char** argv) {
  // A value of exactly 80 characters stays whole; one of 5000 comes out as 83, its first 80 and
  // the dots.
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

// A bound variable holds its default before the parse, which changes it only when the option is
// given. The initializers in Options and of the strings below are therefore the starting values,
// while the help texts state defaults by hand and must be changed along with them.
std::variant<Options, int> ParseOptions(int argc, char** argv) {
  Options o;
  std::string sound = "auto", display = "auto", terminal_graphics = "auto";
  std::string present = "auto", vga_rate = "vga";
  CLI::App app{"vilkuset: a DOS-era demo, ported. The song is the clock; sit back and watch."};
  app.name("vilkuset");
  app.formatter(std::make_shared<HelpFormat>());
  app.footer(kKeysHelp);
  app.set_version_flag("--version", std::string(VILKUSET_VERSION));
  app.add_flag("--fullscreen", o.fullscreen,
               "Start in full screen (f, F11, Alt+Enter or a double click toggles)");
  app.add_option("--scale", o.scale,
                 "Window size: 320 x 240 times N, 1 to 12 (default 3: 960 x 720)")
      ->option_text("N")
      ->check(CLI::Range(1, 12));
  // The field is an optional, so that an explicit 0 is told apart from an option not given. Both
  // checks are needed: kFinite stops "nan", which Range would let through.
  app.add_option("--fps", o.frames_per_second,
                 "Frames the demo draws a second (default: one per refresh, 70.086; 0: unpaced, "
                 "in a recording as fast as a period PC's video bus allows)")
      ->option_text("N")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 100000.0));
  // Range takes both ends as one type, hence the size_t on each; 1 << 30 is 1073741824 bytes.
  app.add_option("--heap", o.heap_bytes,
                 "Bytes of DOS heap for the program, up to 1 GiB (default 524288; too little "
                 "shows the run-time error 203)")
      ->option_text("BYTES")
      ->check(CLI::Range(size_t{0}, size_t{1} << 30));
  AddChoice(app, "--sound", sound, kSoundChoices,
            "Sound output (default auto). host: a PulseAudio or PipeWire server where one "
            "runs, else SDL's output, and an error when none opens; auto: as host, but "
            "silent when no output opens, and always silent in a recording; none: silent, "
            "with the same timing");
  app.add_option("--song", o.song,
                 "Play another MOD file (default: vilkuset.mod from the working folder, else "
                 "beside the program, else the data folder)")
      ->option_text("FILE");
  AddChoice(app, "--display", display, kDisplayChoices,
            "Where to show it (default auto: a window when one opens, else this terminal)");
  AddChoice(app, "--terminal-graphics", terminal_graphics, kTerminalGraphicsChoices,
            "How the terminal draws: real pixels (kitty's protocol, sixel) or half blocks "
            "(default auto: asks the terminal; half blocks inside tmux or screen)");
  app.add_option("--record", o.record,
                 "Render offline instead of playing: a folder of PNG frames (a path ending in "
                 "/), a .wav file, or a .mp4, .mkv or .webm video")
      ->option_text("PATH");
  app.add_option("--record-from", o.record_from,
                 "Record one span of the song: from the first moment it stands at position P "
                 "(default: from the start)")
      ->option_text("P")
      ->check(CLI::Range(0, 255));
  app.add_option("--record-to", o.record_to,
                 "... up to the moment it leaves position Q; then the recording ends (default: "
                 "to the end)")
      ->option_text("Q")
      ->check(CLI::Range(0, 255));
  // The lower limit keeps out 0 and negative spans; the upper one is about 115 days.
  app.add_option("--record-seconds", o.record_seconds,
                 "Record at most S seconds (default: all of it; a recording also ends where the "
                 "song starts over)")
      ->option_text("S")
      ->check(kFinite)
      ->check(CLI::Range(0.001, 1e7));
  // Kept as typed: no check here looks at the form, so whoever reads record_size has to parse it.
  app.add_option("--record-size", o.record_size,
                 "Video size, always shown at 4:3 (default 640x400; whole multiples of 320x200 "
                 "are exact blocks, other sizes such as 1440x1080 are scaled sharply)")
      ->option_text("WxH");
  // Since 0 is not one of the members, a record_fps of 0 can only mean that the option was not
  // given. The same holds for --record-audio-rate, and for the empty string of --record-quality.
  app.add_option("--record-fps", o.record_fps,
                 "Frames a second of a video or a folder, each the refresh a screen of that rate "
                 "shows: 30, 50 or 60 (default: one per refresh, 70.086; a WebM 60)")
      ->option_text("N")
      ->check(CLI::IsMember({30, 50, 60}));
  app.add_option("--record-quality", o.record_quality,
                 "Video quality (default normal; lossless: FFV1 in .mkv, x264 RGB in .mp4)")
      ->option_text("lossless|high|normal")
      ->check(CLI::IsMember({"lossless", "high", "normal"}));
  app.add_option("--record-audio-rate", o.record_audio_rate,
                 "Sound sample rate, mixed at that rate (default 48000 for a video, 44100 for "
                 "a folder or a .wav)")
      ->option_text("44100|48000")
      ->check(CLI::IsMember({44100, 48000}));
  app.add_flag("--overwrite", o.overwrite, "Replace an existing recording (default: refuse)");
  app.add_flag("--record-inside", o.record_inside,
               "Record the inside view (the song as a tracker shows it, the palette, the scene) "
               "beside the picture: a video gets it on the right, a folder one NNNNNN-inside.png "
               "beside each frame");
  app.add_flag("--gentle", o.gentle,
               "Keep flashes within the flash rules (at most three a second) in every output");
  // The limit is the constant kLastPosition, while the 26 in the help is written by hand and has
  // to follow it. The cast gives Range two ends of the same type.
  app.add_option("--start", o.start,
                 "Begin at song position P, 0 to 26, as seeking there would; with --record, "
                 "record from there (default 0; --list-positions shows them)")
      ->option_text("P")
      ->check(CLI::Range(0, static_cast<int>(kLastPosition)));
  AddChoice(app, "--present", present, kPresentChoices,
            "When the window presents (default auto): display (on its display's refreshes, "
            "the newest each time), source (each refresh as it falls due, for fast or "
            "variable-refresh displays); auto picks source where the display's rate is at "
            "least the machine's");
  AddChoice(app, "--vga-rate", vga_rate, kVgaRates,
            "The emulated display's refresh in the window (default vga): vga (70.086 Hz, "
            "the original's timing) or host (the window's display's rate, so that no "
            "refresh is dropped; a viewing choice: the song keeps its time, frame-counted "
            "motion follows the host's rate; recordings keep vga)");
  app.add_flag("--list-positions", o.list_positions,
               "List the song's positions: when each starts, its scene and what happens there");
  try {
    // Help, version and errors all come out of parse as exceptions. The first two classes derive
    // from ParseError as well, so their handlers have to stand before its own; behind it, --help
    // would be reported on standard error with exit code 2.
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
  // The checks below take an empty record to mean playing, so --record "" has to be refused first;
  // it would otherwise pass as if the option had not been given.
  if (app.count("--record") > 0 && o.record.empty()) {
    std::cerr << "vilkuset: --record needs a path\n";
    return 2;
  }
  o.sound = Chosen(kSoundChoices, sound);
  o.display = Chosen(kDisplayChoices, display);
  o.terminal_graphics = Chosen(kTerminalGraphicsChoices, terminal_graphics);
  o.present = Chosen(kPresentChoices, present);
  o.vga_rate = Chosen(kVgaRates, vga_rate);
  if (o.record.empty()) {
    // count tells whether an option was given, whatever its value. The first hit in the table's
    // order is reported: --overwrite with --record-size names --record-size. count throws for a
    // name that is not registered, so each entry in kRecordingOnly must match an option declared
    // above.
    for (const char* name : kRecordingOnly) {
      if (app.count(name) == 0) continue;
      std::cerr << "vilkuset: " << name << " is for recordings; give --record PATH too\n";
      return 2;
    }
  }
  // Both positions are optionals, so this tests whether they were given, not their values: --start
  // 0 with --record-from 5 is refused as well.
  if (o.start && !o.record.empty()) {
    if (o.record_from) {
      std::cerr << "vilkuset: --start and --record-from both say where a recording begins; "
                   "give one\n";
      return 2;
    }
    // From here record_from alone says where a recording begins: --start 12 leaves it at 12, and
    // start keeps its value too.
    o.record_from = o.start;
  }
  return o;
}

}  // namespace host
