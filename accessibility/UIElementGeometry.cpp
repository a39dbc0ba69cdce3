// Positions and sizes in one request, the system-wide element and the hit tests.

#include <utility>

#include "accessibility/UIElement.h"
#include "platform/AXNames.h"
#include "platform/Events.h"
#include "platform/Workspace.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

Element* _systemWideElement = nullptr;

namespace {

// The element belongs to the backend that made it; the next one makes its own on first need.
const BackendLifetime::Reset systemWideElementReset([] {
  Ref<Element>::adopt(std::exchange(_systemWideElement, nullptr));
});

// A name list held for the whole process: never released, not counted among live objects.
Array* processNameList(std::initializer_list<const char*> names) {
  std::vector<Ref<Object>> items;
  for (const char* name : names) items.push_back(Ref<Object>::retain(str(name)));
  return Object::immortal(Array::create(std::move(items)).leak());
}

// Asks for all `names` at once and decodes the entries at `positionIndex` and the one after
// it into the outputs, each only when its attribute holds a value of the right kind.
// Null, with neither output touched, when the request fails.
Ref<Array> copyGeometry(Element* element, const Array* names, std::size_t positionIndex, CGPoint* position,
                        CGSize* size) {
  Ref<Array> answer;
  if (AXUIElementCopyMultipleAttributeValues(element, names, 0, answer.InitializeInto()) != kAXErrorSuccess)
    return nullptr;
  Object* sizeValue = answer->at(positionIndex + 1);
  if (AXValueGetType(sizeValue) != kAXValueAXErrorType) AXValueGetValue(sizeValue, size);
  Object* positionValue = answer->at(positionIndex);
  if (AXValueGetType(positionValue) != kAXValueAXErrorType) AXValueGetValue(positionValue, position);
  return answer;
}

Ref<Element> copyHitTest(Element* asked, float x, float y) {
  Ref<Element> found;
  if (AXUIElementCopyElementAtPosition(asked, x, y, found.InitializeInto()) != kAXErrorSuccess) return nullptr;
  return found;
}

}  // namespace

std::int32_t getPositionSize(Element* element, CGPoint* position, CGSize* size) {
  static Array* const attrArray = processNameList({kAXPositionAttribute, kAXSizeAttribute});
  return copyGeometry(element, attrArray, 0, position, size) ? 0 : -1;
}

std::int32_t getWindowPositionSizeSubrole(Element* element, CGPoint* position, CGSize* size, String** subrole) {
  static Array* const attrArray = processNameList({kAXSubroleAttribute, kAXPositionAttribute, kAXSizeAttribute});
  Ref<Array> answer = copyGeometry(element, attrArray, 1, position, size);
  if (!answer) return -1;
  // Texts do not change, so the copy is the same text held for the caller's release scope.
  if (String* text = as<String>(answer->at(0)); text && subrole) *subrole = autorelease(Ref<String>::retain(text));
  return 0;
}

std::int32_t getPositionSizeSubrole(Element* element, CGPoint* position, CGSize* size, String** subrole) {
  return getWindowPositionSizeSubrole(element, position, size, subrole);
}

void set_systemWideElement() {
  if (!_systemWideElement) _systemWideElement = AXUIElementCreateSystemWide().leak();
}

AXError setAXUIElementSetMessagingTimeout(float seconds) {
  set_systemWideElement();
  return AXUIElementSetMessagingTimeout(_systemWideElement, seconds);
}

Ref<Element> copyUIElementAtXY(float x, float y) {
  set_systemWideElement();
  return copyHitTest(_systemWideElement, x, y);
}

Ref<Element> copyUIElementAtMouse() {
  Ref<Event> event = CGEventCreate();
  if (!event) return nullptr;
  CGPoint location = CGEventGetLocation(event.get());
  event.reset();
  return copyUIElementAtXY(static_cast<float>(location.x), static_cast<float>(location.y));
}

Ref<Element> copyUIElementAtXYWithUIElement(float x, float y) {
  return _systemWideElement ? copyHitTest(_systemWideElement, x, y) : nullptr;
}

Ref<Element> copyUIElementAtXYByWithBundleIdentifier(const String* bundleIdentifier, float x, float y) {
  std::vector<RunningApplication> running = runningApplicationsWithBundleIdentifier(bundleIdentifier);
  if (running.empty() || running.front().processIdentifier == -1) return nullptr;
  Ref<Element> application = AXUIElementCreateApplication(running.front().processIdentifier);
  return application ? copyHitTest(application.get(), x, y) : nullptr;
}

Ref<Element> copyUIElementAtXYWithProcessName(const String*, float, float) { return nullptr; }
