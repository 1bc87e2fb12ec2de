#pragma once
// X errors kept from ending the program. Xlib's own handler prints the error and exits with 1;
// SDL installs none of its own for the connection it wakes its event loop through, so a wake-up
// that reaches a window just destroyed (the program's end racing the window's close) would end
// a show that had finished well with exit code 1. Nothing the program asks of the X server
// needs an error to stop it.
namespace host {

// From now on, for the process (a no-op where the program is built without Xlib). Call it
// before SDL's video starts.
void KeepXErrorsFromEnding();

}  // namespace host
