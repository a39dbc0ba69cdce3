// The element at a screen point: the window under the point (for the system-wide element,
// the frontmost by the X server's stacking order), then one level further per request
// until the deepest element there.

#include <cmath>

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiStates.h"

namespace platform::lnx {

namespace {

bool contains(const CGRect& rect, float x, float y) {
  return x >= rect.origin.x && y >= rect.origin.y && x < rect.origin.x + rect.size.width &&
         y < rect.origin.y + rect.size.height;
}

// The depth beyond which a toolkit that keeps answering the same element is not followed.
constexpr int kMaximumDepth = 64;

}  // namespace

AXError AtspiAccessibility::topWindowAt(float x, float y, Ref<AtspiElement>* window) {
  std::vector<StackedWindow> stacked = stacking_ ? stacking_->frontToBack() : std::vector<StackedWindow>{};
  std::vector<Ref<AtspiElement>> applications;
  if (AXError error = remote_->applications(&applications)) return error;
  // Windows under the point with the position in the stacking order of the X window they match.
  std::size_t best = static_cast<std::size_t>(-1);
  for (const Ref<AtspiElement>& application : applications) {
    pid_t pid = -1;
    std::vector<Ref<AtspiElement>> windows;
    if (remote_->pidOf(application->busName(), &pid) || windowsOf(application.get(), &windows)) continue;
    for (const Ref<AtspiElement>& candidate : windows) {
      CGRect extents;
      std::uint64_t states = 0;
      if (remote_->states(candidate.get(), &states) || !StateSet(states).has(State::kShowing) ||
          remote_->extents(candidate.get(), &extents) || !contains(extents, x, y))
        continue;
      std::string title;
      remote_->name(candidate.get(), &title);
      std::size_t rank = stacked.size();
      for (std::size_t i = 0; i < stacked.size(); ++i)
        if (stacked[i].pid == pid && stacked[i].title == title && contains(stacked[i].frame, x, y)) rank = i;
      if (!*window || rank < best) {
        *window = candidate;
        best = rank;
      }
    }
  }
  return *window ? kAXErrorSuccess : kAXErrorNoValue;
}

AXError AtspiAccessibility::copyElementAtPosition(Element* element, float x, float y, Element** out) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  Ref<AtspiElement> current;
  if (remote->isSystemWide()) {
    if ((error = topWindowAt(x, y, &current))) return error;
  } else if (remote->isApplication()) {
    std::vector<Ref<AtspiElement>> windows;
    if ((error = windowsOf(remote, &windows))) return error;
    for (const Ref<AtspiElement>& window : windows) {
      CGRect extents;
      if (!remote_->extents(window.get(), &extents) && contains(extents, x, y)) {
        current = window;
        break;
      }
    }
    if (!current) return kAXErrorNoValue;
  } else {
    current = Ref<AtspiElement>::retain(remote);
  }
  int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
  for (int depth = 0; depth < kMaximumDepth; ++depth) {
    std::uint32_t interfaces = 0;
    if ((error = remote_->interfaces(current.get(), &interfaces))) return error;
    if (!(interfaces & kComponentInterface)) break;
    Ref<AtspiElement> deeper;
    if ((error = remote_->elementAtPoint(current.get(), px, py, &deeper))) return error;
    if (!deeper || deeper.get() == current.get()) break;
    current = std::move(deeper);
  }
  *out = current.leak();
  return kAXErrorSuccess;
}

}  // namespace platform::lnx
