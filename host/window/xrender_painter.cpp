#include "host/window/xrender_painter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "host/display/frame_pixels.h"
#include "platform/vga.h"

namespace host {
namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

// Whether the last requests made an X error: XShmAttach fails on a server that cannot see the
// program's memory (one on another machine), and says so only asynchronously. Xlib's error
// handler takes no context, so this one flag is file-wide; it is set and read only between the
// two XSync calls of ServerTakes, on the window's thread.
bool failed = false;
int NoteError(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

// Runs `requests` and waits for the server; false if it refused any of them.
template <class Requests>
bool ServerTakes(Display* display, Requests requests) {
  XSync(display, False);
  failed = false;
  auto* previous = XSetErrorHandler(NoteError);
  requests();
  XSync(display, False);
  XSetErrorHandler(previous);
  return !failed;
}

}  // namespace

struct XRenderPainter::X {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  XRenderPictFormat* format = nullptr;
  Picture target = 0;
  GC gc = nullptr;
  int completion = 0;  // the event type of ShmCompletion
  // The narrow picture: box height rows of 320 pixels, in shared memory and in a pixmap.
  XShmSegmentInfo shm{};
  XImage* image = nullptr;
  Pixmap pixmap = 0;
  Picture source = 0;
  int rows = 0, copies = 0;
  bool put_pending = false;  // the server has not yet said it read the image

  void FreeImage() {
    if (source) XRenderFreePicture(display, source);
    if (pixmap) XFreePixmap(display, pixmap);
    if (image) {
      XShmDetach(display, &shm);
      XSync(display, False);
      image->data = nullptr;
      XDestroyImage(image);
      shmdt(shm.shmaddr);
    }
    source = 0, pixmap = 0, image = nullptr, rows = 0, copies = 0, put_pending = false;
  }
  ~X() {
    if (display == nullptr) return;
    FreeImage();
    if (target) XRenderFreePicture(display, target);
    if (gc) XFreeGC(display, gc);
    XCloseDisplay(display);
  }
};

std::unique_ptr<XRenderPainter> XRenderPainter::Make(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  std::unique_ptr<XRenderPainter> painter(new XRenderPainter(window));
  X& x = *painter->x_;
  // A connection of its own: SDL's event pump would otherwise take the completion events.
  x.display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (x.display == nullptr) return nullptr;
  x.window = info.info.x11.window;
  int event_base = 0, error_base = 0;
  if (!XShmQueryExtension(x.display) || !XRenderQueryExtension(x.display, &event_base, &error_base))
    return nullptr;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return nullptr;
  x.visual = attributes.visual;
  x.depth = attributes.depth;
  x.format = XRenderFindVisualFormat(x.display, x.visual);
  // The frame's 0xAARRGGBB words as they are: 24 or 32 bits, red, green, blue from the top.
  if (x.format == nullptr || x.format->type != PictTypeDirect || x.format->direct.red != 16 ||
      x.format->direct.green != 8 || x.format->direct.blue != 0 || (x.depth != 24 && x.depth != 32))
    return nullptr;
  x.completion = XShmGetEventBase(x.display) + ShmCompletion;
  x.target = XRenderCreatePicture(x.display, x.window, x.format, 0, nullptr);
  x.gc = XCreateGC(x.display, x.window, 0, nullptr);
  // One image tried at once, so that a server that cannot share memory is found out here.
  if (!painter->Resize(kW * 2, kH * 2, 2)) return nullptr;
  return painter;
}

XRenderPainter::XRenderPainter(SDL_Window* window)
    : window_(window),
      x_(std::make_unique<X>()),
      fallback_(window),
      argb_(static_cast<size_t>(kW) * kH) {}

XRenderPainter::~XRenderPainter() = default;

void XRenderPainter::OutputSize(int& w, int& h) const {
  SDL_GetWindowSizeInPixels(window_, &w, &h);
}

bool XRenderPainter::Resize(int out_w, int out_h, int copies) {
  X& x = *x_;
  const Box box = Letterbox(out_w, out_h);
  if (x.image != nullptr && x.rows == box.h && x.copies == copies) return true;
  WaitUntilImageRead();
  x.FreeImage();
  x.image = XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr,
                            &x.shm, kW, static_cast<unsigned>(box.h));
  if (x.image == nullptr) return false;
  x.shm.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(x.image->bytes_per_line) * box.h, IPC_CREAT | 0600);
  if (x.shm.shmid < 0) {
    XDestroyImage(x.image);
    x.image = nullptr;
    return false;
  }
  x.shm.shmaddr = x.image->data = static_cast<char*>(shmat(x.shm.shmid, nullptr, 0));
  x.shm.readOnly = True;
  const bool attached = x.shm.shmaddr != reinterpret_cast<char*>(-1) &&
                        ServerTakes(x.display, [&] { XShmAttach(x.display, &x.shm); });
  // Gone with the last of the two that use it.
  shmctl(x.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (x.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(x.shm.shmaddr);
    x.image->data = nullptr;
    XDestroyImage(x.image);
    x.image = nullptr;
    return false;
  }
  x.rows = box.h;
  x.copies = copies;
  x.pixmap = XCreatePixmap(x.display, x.window, kW, static_cast<unsigned>(box.h),
                           static_cast<unsigned>(x.depth));
  x.source = XRenderCreatePicture(x.display, x.pixmap, x.format, 0, nullptr);
  // Output column c reads the source at (c + 0.5) / copies: inside pixel c / copies.
  XTransform spread{
      {{XDoubleToFixed(1.0 / copies), 0, 0}, {0, XDoubleToFixed(1), 0}, {0, 0, XDoubleToFixed(1)}}};
  XRenderSetPictureTransform(x.display, x.source, &spread);
  XRenderSetPictureFilter(x.display, x.source, FilterNearest, nullptr, 0);
  return true;
}

void XRenderPainter::WaitUntilImageRead() {
  X& x = *x_;
  while (x.put_pending) {
    XEvent event;
    XNextEvent(x.display, &event);
    if (event.type == x.completion) x.put_pending = false;
  }
}

void XRenderPainter::Paint(const Frame& frame, const uint32_t (&colours)[256], const uint8_t* shown,
                           bool full, const PanelImage* panel) {
  int out_w = 0, out_h = 0;
  OutputSize(out_w, out_h);
  const int copies = scaler_.CopiesAt(out_w, out_h);
  X& x = *x_;
  const Box box = Letterbox(out_w, out_h);
  // The inside view's panel is the surface painter's to draw.
  if (panel != nullptr || copies == 0 || !Resize(out_w, out_h, copies)) {
    fallback_.Paint(frame, colours, shown, full || !drawn_by_fallback_, panel);
    drawn_by_fallback_ = true;
    return;
  }
  full = full || drawn_by_fallback_ ||
         std::chrono::steady_clock::now() - drawn_whole_at_ >= kRedrawStill;
  drawn_by_fallback_ = false;
  const SourceRows changed = full ? SourceRows().set() : ChangedRows(frame.pixels.data(), shown);
  IndicesToArgb(frame.pixels.data(), frame.mode != platform::kMode13h, colours, argb_.data(),
                kW * 4, changed);
  // The server may still be reading the last picture out of the shared image.
  WaitUntilImageRead();
  const std::vector<Box>& areas = scaler_.DrawNarrow(argb_.data(), changed, full, x.image->data,
                                                     out_w, out_h, x.image->bytes_per_line);
  for (size_t i = 0; i < areas.size(); ++i) {
    const Box& a = areas[i];
    const bool last = i + 1 == areas.size();
    XShmPutImage(x.display, x.pixmap, x.gc, x.image, 0, a.y, 0, a.y, kW, static_cast<unsigned>(a.h),
                 last ? True : False);
  }
  x.put_pending = !areas.empty();
  for (const Box& a : areas) {
    XRenderComposite(x.display, PictOpSrc, x.source, None, x.target, 0, a.y, 0, 0, box.x,
                     box.y + a.y, static_cast<unsigned>(box.w), static_cast<unsigned>(a.h));
  }
  if (full) {
    const XRenderColor black{0, 0, 0, 0xFFFF};
    const XRectangle margins[] = {
        {0, 0, static_cast<unsigned short>(out_w), static_cast<unsigned short>(box.y)},
        {0, static_cast<short>(box.y + box.h), static_cast<unsigned short>(out_w),
         static_cast<unsigned short>(out_h - box.y - box.h)},
        {0, static_cast<short>(box.y), static_cast<unsigned short>(box.x),
         static_cast<unsigned short>(box.h)},
        {static_cast<short>(box.x + box.w), static_cast<short>(box.y),
         static_cast<unsigned short>(out_w - box.x - box.w), static_cast<unsigned short>(box.h)}};
    XRenderFillRectangles(x.display, PictOpSrc, x.target, &black, margins, 4);
    drawn_whole_at_ = std::chrono::steady_clock::now();
  }
  XFlush(x.display);
}

}  // namespace host
