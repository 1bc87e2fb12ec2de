#pragma once
// A recording that cannot go on: its one-line reason, shown to the user as it stands.
#include <stdexcept>
#include <string>

namespace host {

struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value on the command line that cannot be recorded with (exit code 2, as for any bad option).
struct BadRecordValue : RecordError {
  using RecordError::RecordError;
};

}  // namespace host
