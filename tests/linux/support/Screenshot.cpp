/*
 * Turns X windows and PNG files into the same packed RGB form, so that a fresh capture can be
 * compared with a stored picture. Capturing and loading report failure as an empty picture, which
 * saving refuses and the comparison counts as different.
 */
#include "tests/linux/support/Screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <memory>

namespace tarnwick::testing {

namespace {

// The position of the lowest set bit of a colour mask.
int shiftOf(unsigned long mask) {
  // A mask of 0xff00 gives 8; a zero mask ends the loop at once and gives 0.
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

}  // namespace

// Each call opens its own connection to the display and closes it on return. A window that is not
// viewable is turned away first, because XGetImage on it raises an X error, which by default ends
// the process.
Picture captureWindow(unsigned long window) {
  Picture picture;
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display.get(), window, &attributes) || attributes.map_state != IsViewable)
    return picture;
  // XDestroyImage is a macro, so it needs a function around it.
  std::unique_ptr<XImage, void (*)(XImage*)> image(
      XGetImage(display.get(), window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap),
      [](XImage* made) { XDestroyImage(made); });
  if (!image) return picture;
  picture.width = image->width;
  picture.height = image->height;
  picture.rgb.reserve(std::size_t(picture.width) * picture.height * 3);
  const int red = shiftOf(image->red_mask), green = shiftOf(image->green_mask), blue = shiftOf(image->blue_mask);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      unsigned long pixel = XGetPixel(image.get(), x, y);
      // The mask isolates one channel and the shift brings it down to the low byte: with a green
      // mask of 0xff00, pixel 0x123456 gives 0x3400 and then 0x34.
      picture.rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> red));
      picture.rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> green));
      picture.rgb.push_back(static_cast<unsigned char>((pixel & image->blue_mask) >> blue));
    }
  return picture;
}

bool savePicture(const Picture& picture, const std::string& path) {
  if (picture.empty()) return false;
  // The pixbuf borrows the picture's bytes, so the picture must stay unchanged until the unref
  // below. Rows are packed, hence a stride of width * 3.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(picture.rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, picture.width,
                                               picture.height, picture.width * 3, nullptr, nullptr);
  gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return saved;
}

Picture loadPicture(const std::string& path) {
  Picture picture;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (!pixbuf) return picture;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  picture.width = gdk_pixbuf_get_width(pixbuf);
  picture.height = gdk_pixbuf_get_height(pixbuf);
  // Rows may be padded, so the stride, not width * channels, finds the next one: with a stride of
  // 16, row 1 of a 5-pixel RGB picture starts at byte 16, not 15. An alpha channel is skipped.
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int channel = 0; channel < 3; ++channel) picture.rgb.push_back(pixels[y * stride + x * channels + channel]);
  g_object_unref(pixbuf);
  return picture;
}

double pictureDifference(const Picture& a, const Picture& b) {
  // 256 lies above the largest possible mean of 255, so a limit within the channel range rejects
  // it. Two empty pictures also get 256, which avoids dividing by zero.
  if (a.width != b.width || a.height != b.height || a.empty()) return 256;
  double total = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) total += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return total / double(a.rgb.size());
}

std::size_t pixelsWhere(const Picture& picture, bool (*holds)(int red, int green, int blue)) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
    if (holds(picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2])) ++count;
  return count;
}

}  // namespace tarnwick::testing
