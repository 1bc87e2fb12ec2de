#pragma once
// The process's standard error held while the terminal shows the presentation: whatever anyone
// writes to descriptor 2 (the program, a library, a child process) goes to an anonymous file
// instead of over the picture, and is written out once, when the hold ends.
namespace host {

class HeldStderr {
 public:
  // Holds from now on; if descriptor 2 is closed or cannot be moved, nothing is held.
  HeldStderr();
  // Ends the hold if Release() has not.
  ~HeldStderr();
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;

  bool Holding() const { return file_ >= 0; }
  // Puts the real standard error back and writes to it what was held, once.
  void Release();

 private:
  int saved_ = -1;  // the real standard error
  int file_ = -1;   // where descriptor 2 writes meanwhile
};

}  // namespace host
