// The inspection class's element frame and its conversions between the two screen
// coordinate systems.

#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"
#include "platform/Screens.h"

using namespace platform;

CGRect UIElementUtilities::frameOfUIElement(Element* element) {
  Object* position = valueOfAttribute_ofUIElement(str(kAXPositionAttribute), element);
  Object* size = valueOfAttribute_ofUIElement(str(kAXSizeAttribute), element);
  CGRect frame;
  if (!position || !size) return frame;
  AXValueGetValue(position, &frame.origin);
  AXValueGetValue(size, &frame.size);
  // The platform reports positions from the top-left, y growing downwards, so the rectangle is
  // flipped before it is returned.
  return flippedScreenBounds(frame);
}

CGRect UIElementUtilities::flippedScreenBounds(CGRect rect) {
  std::vector<CGRect> screens = screenFrames();
  // Without a screen there is no edge to flip by.
  if (screens.empty()) return rect;
  const CGRect& first = screens.front();
  // The edge is rounded to single precision before the subtraction. With a first screen 900 high
  // at the origin, a rectangle at y 100 and 50 high moves to 900 - 150 = 750; flipping that again
  // gives 900 - 800 = 100.
  double top = static_cast<float>(first.origin.y + first.size.height);
  rect.origin.y = top - (rect.origin.y + rect.size.height);
  return rect;
}

CGPoint UIElementUtilities::carbonScreenPointFromCocoaScreenPoint(CGPoint point) {
  // Points into `screens`, which must stay unchanged until the return.
  const CGRect* holder = nullptr;
  std::vector<CGRect> screens = screenFrames();
  for (const CGRect& screen : screens)
    if (NSPointInRect(point, screen)) holder = &screen;
  if (!holder) return CGPoint{};
  // On a screen 900 high at the origin, y 0 becomes 899 and y 899 becomes 0; the 1 keeps the rows
  // within 0 to 899.
  return CGPoint{point.x, (holder->size.height - point.y) - 1.0};
}
