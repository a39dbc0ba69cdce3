#pragma once
// The one connection to the X server that the Linux services share on the main thread: its
// atoms and the window properties they read. On a Wayland session without Xwayland there is
// no X server: the display is then not connected, every property reads empty, and what is
// built on it (stacking, screens, input, the window manager) gives its failure result.

#include <memory>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace platform::lnx {

using XWindowId = unsigned long;

class X11Display {
 public:
  // Null with `problem` set when there is neither an X display nor a Wayland one; not
  // connected when only Wayland's is there.
  static std::unique_ptr<X11Display> open(std::string* problem);
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool connected() const { return display_ != nullptr; }
  // Null when not connected.
  Display* get() const { return display_; }
  XWindowId root() const;
  // The atom of that name, made when the server has none yet.
  unsigned long atom(const char* name);
  // The window's 32-bit property of that type ("CARDINAL", "WINDOW", "ATOM"), empty when
  // it is missing or of another type.
  std::vector<unsigned long> numbers(XWindowId window, const char* name, const char* type);
  // The window's UTF-8 text property, empty when it is missing.
  std::string text(XWindowId window, const char* name);

 private:
  explicit X11Display(Display* display) : display_(display) {}
  Display* display_;
};

}  // namespace platform::lnx
