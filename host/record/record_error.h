#pragma once
// A recording that cannot go on: its one-line reason, shown to the user as it stands.
#include <stdexcept>
#include <string>

namespace host {

struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace host
