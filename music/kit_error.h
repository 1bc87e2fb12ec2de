#pragma once
// How the kit's parts report a failure: they throw a KitError with MIDAS's text for it; the
// interface calls turn it into the program's end.
#include <string>

namespace music {

struct KitError {
  std::string text;
};

// Texts of the kit's errors, as MIDAS words them.
inline constexpr const char* kFileDoesNotExist = "File does not exist";
inline constexpr const char* kUnableToOpenFile = "Unable to open file";
inline constexpr const char* kUnableToReadFile = "Unable to read file";
inline constexpr const char* kInvalidModuleFile = "Invalid module file";
inline constexpr const char* kOutOfMemory = "Out of conventional memory";
inline constexpr const char* kDeviceFailure = "Sound Device hardware failure";

// Sound shut down, text mode, "MIDAS Error: <text>" on the console, exit code 1.
[[noreturn]] void EndWithError(const std::string& text);
// A failure while shutting the kit down: "FATAL MIDAS uninitialization failure: <text>", and the
// program ends at once with exit code 1.
[[noreturn]] void EndWithCloseFailure(const std::string& text);

}  // namespace music
