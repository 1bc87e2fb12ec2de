#include "host/window/x_errors.h"

namespace host {

// Built without Xlib: SDL's window is on another system, or no X errors can reach the program.
void KeepXErrorsFromEnding() {}

}  // namespace host
