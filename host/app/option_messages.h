#pragma once
// The command line's complaints in the program's own words: checks whose failure names what an
// option takes ("--scale must be a whole number from 1 to 12, not 'abc'"), the one line a failed
// parse is reported with, and options that do nothing together. Every text here is the whole
// message after "vilkuset: "; a command line refused this way ends with exit code 2.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace host {

// A whole number from `least` to `most`; `what` says what it counts ("a whole number",
// "a song position").
CLI::Validator WholeNumber(long long least, long long most, const std::string& what);
// A finite number from `least` (or above it, when `above`) to `most`.
CLI::Validator Number(double least, double most, bool above, const std::string& what);
// One of `names`, written as they are.
CLI::Validator OneOf(const std::vector<std::string>& names);

// The line for a parse that failed, without the program's name.
std::string FailureLine(const CLI::ParseError& error, CLI::App& app, int argc, char** argv);

// Two options given that do nothing together (a window's size in a recording, anything but
// --song with --list-positions): the line that says so; empty when all of them count.
std::string OptionsThatDoNothing(const CLI::App& app);

}  // namespace host
