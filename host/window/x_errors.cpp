/*
 * Replaces Xlib's process-wide error handler with one that just returns.
 */
#include "host/window/x_errors.h"

#include <X11/Xlib.h>

namespace host {
namespace {

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

void KeepXErrorsFromEnding() {
  XSetErrorHandler(IgnoreXError);
}

}  // namespace host
