// The element at a screen point: the window under the point (for the system-wide element,
// the frontmost by the X server's stacking order, or an open menu or tooltip in front of
// it), then one level further per request until the deepest element there.

#include <algorithm>
#include <cmath>

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiRoles.h"
#include "platform/linux/AtspiStates.h"
#include "platform/linux/WindowPlaces.h"

namespace platform::lnx {

namespace {

bool contains(const CGRect& rect, float x, float y) {
  return x >= rect.origin.x && y >= rect.origin.y && x < rect.origin.x + rect.size.width &&
         y < rect.origin.y + rect.size.height;
}

// The depth beyond which a toolkit that keeps answering the same element is not followed.
constexpr int kMaximumDepth = 64;
// The elements looked at for an open menu: far more than a file manager shows at once.
constexpr int kMostPopupSearch = 5000;

}  // namespace

AXError AtspiAccessibility::topWindowAt(float x, float y, Ref<AtspiElement>* window) {
  std::vector<StackedWindow> stacked = stacking_ ? stacking_->frontToBack() : std::vector<StackedWindow>{};
  std::vector<Ref<AtspiElement>> applications;
  if (AXError error = remote_->applications(&applications)) return error;
  // Windows under the point with the position in the stacking order of the X window they match.
  std::size_t best = static_cast<std::size_t>(-1);
  int unstacked = 0;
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
      unstacked += rank == stacked.size();
      if (!*window || rank < best) {
        *window = candidate;
        best = rank;
      }
    }
  }
  if (Ref<AtspiElement> popup = popupInFront(stacked, std::min(best, stacked.size()), applications, x, y)) {
    *window = std::move(popup);
    return kAXErrorSuccess;
  }
  // Windows the X server does not stack (Wayland clients, also under Xwayland, which GTK places
  // at 0, 0) cannot be told apart: of several, one taken would be a guess, maybe one behind.
  if (*window && best == stacked.size() && unstacked > 1) {
    window->reset();
    return kAXErrorCannotComplete;
  }
  return *window ? kAXErrorSuccess : kAXErrorNoValue;
}

// A menu or tooltip over the window is an X window of its own that no window of the service
// matches: GTK keeps the menu under its menu bar, Qt as a top level that is no window.
Ref<AtspiElement> AtspiAccessibility::popupInFront(const std::vector<StackedWindow>& stacked, std::size_t above,
                                                   const std::vector<Ref<AtspiElement>>& applications, float x,
                                                   float y) {
  for (std::size_t i = 0; i < above; ++i) {
    if (!contains(stacked[i].frame, x, y) || stacked[i].pid < 0) continue;
    for (const Ref<AtspiElement>& application : applications) {
      pid_t pid = -1;
      if (remote_->pidOf(application->busName(), &pid) || pid != stacked[i].pid) continue;
      int budget = kMostPopupSearch;
      if (Ref<AtspiElement> popup = shownPopupAt(application.get(), false, x, y, &budget)) return popup;
    }
    break;
  }
  return nullptr;
}

// Only what shows is entered, and menus: Qt keeps an open menu under its menu bar even where
// the window hides the bar. GTK gives a menu the extents of its entry in the menu bar, its
// items those in the popup; a closed menu's items keep the extents they had.
Ref<AtspiElement> AtspiAccessibility::shownPopupAt(AtspiElement* element, bool inPopup, float x, float y, int* budget) {
  std::vector<Ref<AtspiElement>> children;
  if (remote_->children(element, &children)) return nullptr;
  for (const Ref<AtspiElement>& child : children) {
    if (--*budget < 0) return nullptr;
    std::uint64_t states = 0;
    Role role = Role::kInvalid;
    if (remote_->states(child.get(), &states) || remote_->role(child.get(), &role)) continue;
    bool showing = StateSet(states).has(State::kShowing);
    if (!showing && !isMenuRole(role)) continue;
    bool popup = showing && (inPopup || isPopupRole(role));
    CGRect extents;
    if (popup && !remote_->extents(child.get(), &extents) && contains(extents, x, y)) return child;
    if (Ref<AtspiElement> inside = shownPopupAt(child.get(), popup, x, y, budget)) return inside;
  }
  return nullptr;
}

AXError AtspiAccessibility::copyElementAtPosition(Element* element, float x, float y, Element** out) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  // Any element found where window places are not known would be a guess.
  if (!windowPlacesKnown(stacking_ != nullptr)) return kAXErrorCannotComplete;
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
