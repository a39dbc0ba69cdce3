// Hit tests by the frames of windows and elements, over the applications in stacking order.

#include <algorithm>

#include "platform/AXNames.h"
#include "platform/Screens.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Node.h"

namespace platform::sim {

namespace {

// Whether the element has a frame ("AXPosition" and "AXSize", top-left coordinates) that holds the point.
bool holds(Node& node, CGPoint point) {
  NodeAttribute* position = node.attribute(kAXPositionAttribute);
  NodeAttribute* size = node.attribute(kAXSizeAttribute);
  CGRect frame;
  return position && size && AXValueGetValue(position->value.get(), &frame.origin) &&
         AXValueGetValue(size->value.get(), &frame.size) && NSPointInRect(point, frame);
}

// The deepest element under the point, going down one level at a time (trees may be very deep).
Node* deepestAt(Node& window, CGPoint point) {
  Node* found = &window;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (auto child = found->children.rbegin(); child != found->children.rend(); ++child) {
      if (holds(**child, point)) {
        found = *child;
        deeper = true;
        break;
      }
    }
  }
  return found;
}

Node* elementAt(Node& application, CGPoint point) {
  for (Node* child : application.children)
    if (child->role() == kAXWindowRole && holds(*child, point)) return deepestAt(*child, point);
  return nullptr;
}

}  // namespace

void Desktop::raiseApplication(pid_t pid) {
  std::erase(raised_, pid);
  raised_.push_back(pid);
}

std::vector<pid_t> Desktop::applicationOrder() const {
  std::vector<pid_t> order;
  for (auto pid = raised_.rbegin(); pid != raised_.rend(); ++pid)
    if (roots_.count(*pid)) order.push_back(*pid);
  return order;
}

AXError Desktop::copyElementAtPosition(Element* element, float x, float y, Element** out) {
  if (recording_) hitTests_.push_back(HitTest{serialOf(element), x, y});
  Node* node = nullptr;
  if (AXError error = begin(Request::CopyElementAtPosition, element, {}, &node)) return error;
  CGPoint point{x, y};
  std::vector<pid_t> searched = node == systemWide_.get() ? applicationOrder() : std::vector<pid_t>{node->pid};
  for (pid_t pid : searched) {
    auto root = roots_.find(pid);
    if (root == roots_.end()) continue;
    if (Node* found = elementAt(*root->second, point)) {
      *out = handleFor(nodes_.at(found)).leak();
      return kAXErrorSuccess;
    }
  }
  return kAXErrorNoValue;
}

}  // namespace platform::sim
