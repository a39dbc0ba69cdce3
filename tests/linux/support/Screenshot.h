#pragma once
// Pictures of windows on the headless desktop's X server, kept as PNG files, and how far
// two pictures are apart.

#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // row by row, three bytes a pixel

  bool empty() const { return rgb.empty(); }
};

// The window's contents as the server shows them; empty when it cannot be read.
Picture captureWindow(unsigned long window);
bool savePicture(const Picture& picture, const std::string& path);
// Empty when the file is missing or not a picture.
Picture loadPicture(const std::string& path);
// The mean difference of the two pictures' colour channels (0 to 255); above 255 when
// their sizes differ.
double pictureDifference(const Picture& a, const Picture& b);
// How many pixels have a colour for which `holds` is true.
std::size_t pixelsWhere(const Picture& picture, bool (*holds)(int red, int green, int blue));

}  // namespace tarnwick::testing
