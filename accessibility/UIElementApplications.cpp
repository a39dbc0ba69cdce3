// The application behind an element, bringing processes and windows to the front, and
// synthetic mouse clicks.

#include <cctype>
#include <string>
#include <string_view>

#include "accessibility/ParentChain.h"
#include "accessibility/UIElement.h"
#include "platform/AXNames.h"
#include "platform/Events.h"
#include "platform/ProcessManager.h"
#include "platform/Workspace.h"
#include "platform/base/Paths.h"

using namespace platform;

namespace {

// The element's process serial number: 0, or the first failing lookup's own code.
std::int32_t lookUpProcess(Element* element, ProcessSerialNumber* psn) {
  pid_t pid = 0;
  // A failure here returns before `psn` is filled, so callers may read `psn` only after a result
  // of 0.
  if (AXError error = AXUIElementGetPid(element, &pid)) return error;
  return GetProcessForPID(pid, psn);
}

// One mouse button as the platform wants it: the button number together with its matching press
// and release event types, so mouseClick cannot pair a press of one button with a release of
// another.
struct Button {
  CGMouseButton button;
  CGEventType down, up;
};

// The match is exact and case-sensitive; null, "Right" or any other text falls through to the left
// button.
Button buttonNamed(const String* name) {
  if (name && name->text() == "right") return {kCGMouseButtonRight, kCGEventRightMouseDown, kCGEventRightMouseUp};
  if (name && name->text() == "middle") return {kCGMouseButtonCenter, kCGEventOtherMouseDown, kCGEventOtherMouseUp};
  return {kCGMouseButtonLeft, kCGEventLeftMouseDown, kCGEventLeftMouseUp};
}

// A word counts wherever it occurs in the lower-cased text, also inside a longer word.
CGEventFlags flagsNamed(const String* modifiers) {
  static constexpr std::pair<std::string_view, CGEventFlags> kWords[] = {
      {"command", kCGEventFlagMaskCommand},
      {"shift", kCGEventFlagMaskShift},
      {"option", kCGEventFlagMaskAlternate},
      {"control", kCGEventFlagMaskControl},
  };
  if (!modifiers) return 0;
  std::string lowered = modifiers->text();
  // tolower accepts only EOF or a value that fits an unsigned char, so a byte above 127 held in a
  // signed char must be cast first.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  CGEventFlags flags = 0;
  // "Command+Shift" is lowered to "command+shift", matches two words and yields both masks joined;
  // a text that matches no word gives 0.
  for (const auto& [word, flag] : kWords)
    if (lowered.find(word) != std::string::npos) flags |= flag;
  return flags;
}

}  // namespace

Ref<String> copyApplicationNameOfUIElement(Element* element) {
  Ref<Element> top;
  walkParentChain(element, [&](Element* current) {
    // Overwritten at each step, so the last element visited remains: for a button in a window of
    // an application, the application. It needs its own reference because the walk drops its
    // handles when it returns.
    top = Ref<Element>::retain(current);
    Ref<Object> parent = copyValueOfExistingAttribute(str(kAXParentAttribute), current);
    return Ref<Element>::retain(as<Element>(parent.get()));
  });
  // An element without a parent has no application above it.
  if (!top || top.get() == element) return nullptr;
  Ref<Object> title;
  AXUIElementCopyAttributeValue(top.get(), str(kAXTitleAttribute), title.InitializeInto());
  return Ref<String>::retain(as<String>(title.get()));
}

Ref<String> copyEnglishApplicationNameOfUIElement(Element* element) {
  pid_t pid = 0;
  if (AXUIElementGetPid(element, &pid) != kAXErrorSuccess) return String::create("");
  std::optional<RunningApplication> application = runningApplicationWithProcessIdentifier(pid);
  if (!application || !application->bundleURL) return nullptr;
  std::string path = application->bundleURL->path();
  // A bundle at "/Applications/Example.app" gives "Example.app" and then "Example"; the name comes
  // from the path, not from a title attribute.
  return String::create(deletingPathExtension(lastPathComponent(path)));
}

Ref<Element> copyActiveApplicatoinsActiveWindowUIElement() {
  Ref<Dictionary> active = workspaceActiveApplication();
  if (!active) return nullptr;
  const Number* pid = asNumber(active->get("NSApplicationProcessIdentifier"));
  Ref<Element> application = AXUIElementCreateApplication(pid ? pid->intValue() : 0);
  if (!application) return nullptr;
  Ref<Object> window;
  AXUIElementCopyAttributeValue(application.get(), str(kAXFocusedWindowAttribute), window.InitializeInto());
  return Ref<Element>::retain(as<Element>(window.get()));
}

std::int32_t activateUIElementProcess(Element* element) {
  ProcessSerialNumber psn;
  if (std::int32_t status = lookUpProcess(element, &psn)) return status;
  return SetFrontProcess(&psn);
}

std::int32_t performAction(Element* element, const String* action) {
  // Activation comes first, so a refused "click" name has still brought the process to the front,
  // while a failed activation sends no action at all.
  if (activateUIElementProcess(element) != 0) return -1;
  // Clicks are synthesised with mouseClick, never sent as actions.
  if (action && action->text().starts_with("click")) return -1;
  return AXUIElementPerformAction(element, action);
}

std::int32_t bringAXWindowToFront(Element* element) {
  // The raise must precede the process switch: that switch brings only the process's front window
  // forward, which is this one only once it has been raised.
  if (AXError error = AXUIElementPerformAction(element, str(kAXRaiseAction))) return error;
  ProcessSerialNumber psn;
  if (lookUpProcess(element, &psn) != 0) return -1;
  return SetFrontProcessWithOptions(&psn, kSetFrontProcessFrontWindowOnly) == noErr ? 0 : -1;
}

std::int32_t mouseClick(const String* button, std::int32_t clickCount, const String* modifiers, float x, float y,
                        float delay) {
  Button chosen = buttonNamed(button);
  CGPoint point{x, y};
  if (Ref<Event> down = CGEventCreateMouseEvent(chosen.down, point, chosen.button)) {
    CGEventSetIntegerValueField(down.get(), kCGMouseEventClickState, static_cast<std::int64_t>(clickCount));
    CGEventSetFlags(down.get(), flagsNamed(modifiers));
    CGEventPost(kCGHIDEventTap, down.get());
  }
  // This blocks the calling thread between press and release, and it happens even when no press
  // event could be created.
  sleepForTimeInterval(static_cast<double>(delay));
  if (Ref<Event> up = CGEventCreateMouseEvent(chosen.up, point, chosen.button)) CGEventPost(kCGHIDEventTap, up.get());
  return 0;
}
