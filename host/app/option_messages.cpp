#include "host/app/option_messages.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

// The name under which each check here keeps what its option takes, for "needs a value".
constexpr const char* kAllowed = "allowed";

// A value as a message quotes it: long ones cut, so that one bad argument of thousands of
// characters is still one short line.
std::string Quoted(const std::string& value) {
  constexpr size_t kMost = 80;
  return "'" + (value.size() <= kMost ? value : value.substr(0, kMost) + "...") + "'";
}

// A number as a person writes it: 100000, not 100000.000000.
std::string Plain(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

CLI::Validator Check(std::function<bool(const std::string&)> fits, const std::string& allowed) {
  return CLI::Validator(
      [fits = std::move(fits), allowed](std::string& text) {
        return fits(text) ? std::string() : "must be " + allowed + ", not " + Quoted(text);
      },
      allowed, kAllowed);
}

// What `name` takes, as its check says it, or as the help names it ("a PATH").
std::string AllowedFor(CLI::App& app, const std::string& name) {
  CLI::Option* option = app.get_option_no_throw(name);
  if (option == nullptr) return "a value";
  try {
    return option->get_validator(kAllowed)->get_description();
  } catch (const CLI::OptionNotFound&) {
    return "a " + option->get_option_text();
  }
}

// How many times `name` is on the command line, as "--name" or "--name=value".
int TimesGiven(const std::string& name, int argc, char** argv) {
  int times = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    times += arg == name || arg.starts_with(name + "=");
  }
  return times;
}

// CLI11 begins its messages about one option with that option's name and a colon.
std::string NamedOption(const std::string& message) {
  const size_t colon = message.find(": ");
  if (!message.starts_with("--") || colon == std::string::npos) return "";
  return message.substr(0, colon);
}

std::string NotAnOption(const std::string& arg) {
  if (arg.starts_with("-")) return "there is no option " + Quoted(arg) + " (see --help)";
  return "takes options only, not " + Quoted(arg) +
         " (a song to play is --song FILE, a recording --record PATH; see --help)";
}

// Where each option counts: it is refused where it would do nothing.
enum Use : unsigned { kWindow = 1, kTerminal = 2, kRecording = 4, kListing = 8 };
constexpr unsigned kPlaying = kWindow | kTerminal;
constexpr unsigned kRunning = kPlaying | kRecording;

struct OptionUse {
  const char* option;
  unsigned uses;
};
constexpr OptionUse kUses[] = {
    {"--fullscreen", kWindow},
    {"--scale", kWindow},
    {"--present", kWindow},
    {"--vga-rate", kWindow},
    {"--display", kPlaying},
    {"--terminal-graphics", kTerminal},
    {"--fps", kRunning},
    {"--heap", kRunning},
    {"--sound", kRunning},
    {"--gentle", kRunning},
    {"--start", kRunning},
    {"--record", kRecording},
    {"--record-from", kRecording},
    {"--record-to", kRecording},
    {"--record-seconds", kRecording},
    {"--record-size", kRecording},
    {"--record-fps", kRecording},
    {"--record-quality", kRecording},
    {"--record-audio-rate", kRecording},
    {"--overwrite", kRecording},
    {"--record-inside", kRecording},
};

// What the command line asks for, as one of the uses; playing may be either output.
unsigned AskedFor(const CLI::App& app) {
  if (app.count("--list-positions") > 0) return kListing;
  if (app.count("--record") > 0) return kRecording;
  const CLI::Option* display = app.get_option_no_throw("--display");
  const std::string shown = display && display->count() > 0 ? display->as<std::string>() : "";
  if (shown == "window") return kWindow;
  if (shown == "terminal") return kTerminal;
  return kPlaying;
}

const char* Where(unsigned uses) {
  return uses == kWindow ? "the window" : uses == kTerminal ? "the terminal" : "playing";
}

std::string DoesNothing(const std::string& option, unsigned uses, unsigned asked) {
  if (asked == kListing)
    return option +
           " does nothing with --list-positions, which prints the song's positions "
           "and ends";
  if (uses == kRecording) return option + " is for recordings; give --record PATH too";
  const std::string is_for = option + " is for " + Where(uses) + ", not for ";
  if (asked == kRecording) return is_for + "a recording (--record)";
  return is_for + (asked == kTerminal ? "--display terminal" : "--display window");
}

}  // namespace

CLI::Validator WholeNumber(long long least, long long most, const std::string& what) {
  return Check(
      [least, most](const std::string& text) {
        long long value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        return error == std::errc() && stop == end && value >= least && value <= most;
      },
      what + " from " + std::to_string(least) + " to " + std::to_string(most));
}

CLI::Validator Number(double least, double most, bool above, const std::string& what) {
  return Check(
      [least, most, above](const std::string& text) {
        char* stop = nullptr;
        const double value = std::strtod(text.c_str(), &stop);
        return !text.empty() && stop == text.c_str() + text.size() && std::isfinite(value) &&
               (above ? value > least : value >= least) && value <= most;
      },
      what + (above ? " above " + Plain(least) + ", up to " : " from " + Plain(least) + " to ") +
          Plain(most));
}

CLI::Validator OneOf(const std::vector<std::string>& names) {
  std::string listed;
  for (size_t i = 0; i < names.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return Check(
      [names](const std::string& text) {
        for (const std::string& name : names)
          if (text == name) return true;
        return false;
      },
      listed);
}

std::string FailureLine(const CLI::ParseError& error, CLI::App& app, int argc, char** argv) {
  const std::string message = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) return NotAnOption(extras.front());
  }
  const std::string name = NamedOption(message);
  if (name.empty() || app.get_option_no_throw(name) == nullptr)
    return message.substr(0, 200) + " (see --help)";
  const std::string rest = message.substr(name.size() + 2);
  if (rest.starts_with("must be ")) return name + " " + rest;
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    if (TimesGiven(name, argc, argv) > 1) return name + " is given more than once; give it once";
    return name + " needs " + AllowedFor(app, name);
  }
  return name + ": " + rest.substr(0, 200) + " (see --help)";
}

std::string OptionsThatDoNothing(const CLI::App& app) {
  const unsigned asked = AskedFor(app);
  for (const OptionUse& use : kUses) {
    if ((use.uses & asked) != 0 || app.count(use.option) == 0) continue;
    return DoesNothing(use.option, use.uses, asked);
  }
  return "";
}

}  // namespace host
