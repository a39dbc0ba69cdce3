// The inspection class's attribute access: thin wrappers that turn owned platform results
// into borrowed ones and failures into null, false or 0.

#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

// The result of a copy-style call, borrowed; null when the call fails.
template <class T, class Call>
T* borrowedResult(Call call) {
  Ref<T> result;
  if (call(result.InitializeInto()) != kAXErrorSuccess) return nullptr;
  return autorelease(std::move(result));
}

}  // namespace

Object* UIElementUtilities::valueOfAttribute_ofUIElement(const String* attribute, Element* element) {
  // Held only for the lookup, so frequent reads do not pile name lists up in the release scope.
  Ref<Array> names;
  if (AXUIElementCopyAttributeNames(element, names.InitializeInto()) != kAXErrorSuccess) return nullptr;
  if (names->indexOf(attribute) == Array::npos) return nullptr;
  return borrowedResult<Object>([&](Object** out) { return AXUIElementCopyAttributeValue(element, attribute, out); });
}

Array* UIElementUtilities::attributeNamesOfUIElement(Element* element) {
  return borrowedResult<Array>([&](Array** out) { return AXUIElementCopyAttributeNames(element, out); });
}

Array* UIElementUtilities::actionNamesOfUIElement(Element* element) {
  return borrowedResult<Array>([&](Array** out) { return AXUIElementCopyActionNames(element, out); });
}

String* UIElementUtilities::descriptionOfAction_ofUIElement(const String* action, Element* element) {
  return borrowedResult<String>(
      [&](String** out) { return AXUIElementCopyActionDescription(element, action, out); });
}

void UIElementUtilities::performAction_ofUIElement(const String* action, Element* element) {
  AXUIElementPerformAction(element, action);
}

pid_t UIElementUtilities::processIdentifierOfUIElement(Element* element) {
  pid_t pid = 0;
  if (AXUIElementGetPid(element, &pid) != kAXErrorSuccess) return 0;
  return pid;
}

Object* UIElementUtilities::titleOfUIElement(Element* element) {
  return valueOfAttribute_ofUIElement(str(kAXTitleAttribute), element);
}

Object* UIElementUtilities::roleOfUIElement(Element* element) {
  return valueOfAttribute_ofUIElement(str(kAXRoleAttribute), element);
}

Element* UIElementUtilities::parentOfUIElement(Element* element) {
  return as<Element>(valueOfAttribute_ofUIElement(str(kAXParentAttribute), element));
}

bool UIElementUtilities::isApplicationUIElement(Element* element) {
  return str(kAXApplicationRole)->isEqualToString(as<String>(roleOfUIElement(element)));
}

bool UIElementUtilities::canSetAttribute_ofUIElement(const String* attribute, Element* element) {
  bool settable = false;
  AXUIElementIsAttributeSettable(element, attribute, &settable);
  return settable;
}
