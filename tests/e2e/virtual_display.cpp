#include "tests/e2e/virtual_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace e2e {
namespace {

// A window with this title at or below `parent`, or 0.
Window FindWindow(Display* display, Window parent, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, parent, &name) != 0 && name != nullptr) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return parent;
  }
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i)
    found = FindWindow(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

// Windows come and go while the tree is walked (SDL makes and drops some as it starts): a window
// gone between listing and asking for its name is no error, where Xlib's default would exit.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

VirtualDisplay::VirtualDisplay(const char* screen) {
  int ready[2];
  // Only Xvfb gets the pipe's writing end, and no other child either end.
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_WRONLY);
    // Its messages, and its holding on to them, must not reach the test's output.
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    fcntl(ready[1], F_SETFD, 0);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  // The number comes as digits and a newline, maybe in more than one write.
  std::string number;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(ready[0]);
  if (c != '\n' || number.empty()) return;
  name_.push_back(':');
  name_.append(number);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) name_.clear();
  XSetErrorHandler(IgnoreXError);
}

VirtualDisplay::~VirtualDisplay() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool VirtualDisplay::WaitForWindow(const char* title, std::chrono::milliseconds deadline) {
  auto* display = static_cast<Display*>(display_);
  const auto give_up = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < give_up) {
    // Mapped, not merely made: SDL shows a window only once it knows it, and a close request
    // that reaches a window SDL does not know yet is dropped.
    window_ = FindWindow(display, DefaultRootWindow(display), title);
    XWindowAttributes attributes{};
    if (window_ != 0 && XGetWindowAttributes(display, window_, &attributes) != 0 &&
        attributes.map_state == IsViewable)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void VirtualDisplay::RequestClose() {
  auto* display = static_cast<Display*>(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window_, False, NoEventMask, &event);
  XFlush(display);
}

bool VirtualDisplay::WindowGone() {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(static_cast<Display*>(display_), window_, &attributes) == 0;
}

void VirtualDisplay::PressKey(const char* keysym) {
  auto* display = static_cast<Display*>(display_);
  // No window manager gives the window the focus; a user's click would.
  XSetInputFocus(display, window_, RevertToParent, CurrentTime);
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

void VirtualDisplay::Resize(int width, int height) {
  auto* display = static_cast<Display*>(display_);
  XMoveResizeWindow(display, window_, 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(display);
}

std::string VirtualDisplay::Title() {
  char* name = nullptr;
  std::string title;
  if (XFetchName(static_cast<Display*>(display_), window_, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

VirtualDisplay::Picture VirtualDisplay::Capture() {
  auto* display = static_cast<Display*>(display_);
  Picture picture;
  XWindowAttributes attributes{};
  if (window_ == 0 || XGetWindowAttributes(display, window_, &attributes) == 0) return picture;
  // From the root window: a GL window's own contents may not be readable, the screen's are.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int row = 0; row < picture.height; ++row)
    for (int col = 0; col < picture.width; ++col)
      picture.rgb[static_cast<size_t>(row) * picture.width + col] =
          static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
  XDestroyImage(image);
  return picture;
}

}  // namespace e2e
