// The inspection class's descriptions of elements and values, and setting an attribute from
// such a text.

#include <algorithm>
#include <cstdint>

#include "accessibility/ParentChain.h"
#include "accessibility/ShortForm.h"
#include "accessibility/UIElementUtilities.h"
#include "accessibility/ValueText.h"
#include "platform/AXNames.h"
#include "platform/base/Format.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

String* const UIElementUtilitiesNoDescription = str("No Description");

namespace {

// The release scope takes over the new string here, so callers get a borrowed pointer they must
// not release and must retain to keep longer.
String* made(std::string text) { return autorelease(String::create(std::move(text))); }

// Compares by content, not by pointer. A null name matches neither, which matters because
// stringDescriptionOfUIElement passes on the result of a cast.
bool isOneOf(const String* name, const char* first, const char* second) {
  return name && (name->text() == first || name->text() == second);
}

}  // namespace

// Joins three parts: the lineage, then one line per attribute, then one per action. A list that
// cannot be read drops its part, and an empty one drops its heading, so the text is never null.
String* UIElementUtilities::stringDescriptionOfUIElement(Element* element) {
  std::string text = format("%@", {lineageDescriptionOfUIElement(element)});
  if (Array* names = attributeNamesOfUIElement(element)) {
    if (names->count() > 0) text += "\nAttributes:\n";
    for (const Ref<Object>& name : names->items()) {
      const String* attribute = as<String>(name.get());
      bool settable = false;  // a failed query counts as not settable
      AXUIElementIsAttributeSettable(element, attribute, &settable);
      // A settable title holding Save gives "   AXTitle (W):  “Save”"; a read-only one lacks the "
      // (W)".
      text += format("   %@%s:  \u201C%@\u201D\n", {name.get(), settable ? " (W)" : "",
                                                    descriptionForUIElement_attribute_beingVerbose(element, attribute, false)});
    }
  }
  if (Array* actions = actionNamesOfUIElement(element)) {
    if (actions->count() > 0) text += "\nActions:\n";
    for (const Ref<Object>& name : actions->items())
      text += format("   %@ - %@\n", {name.get(), descriptionOfAction_ofUIElement(as<String>(name.get()), element)});
  }
  return made(std::move(text));
}

String* UIElementUtilities::descriptionForUIElement_attribute_beingVerbose(Element* element, const String* attribute,
                                                                           bool verbose) {
  // Lists of children and rows can be long: their count says all the text needs.
  if (isOneOf(attribute, kAXChildrenAttribute, kAXRowsAttribute)) {
    // Three children give "<array of size 3>" without fetching them. When the count cannot be had,
    // control falls through to the full read below.
    std::int64_t count = 0;
    if (AXUIElementGetAttributeValueCount(element, attribute, &count) == kAXErrorSuccess) return arrayText(count);
  }
  // Read directly instead of through valueOfAttribute_ofUIElement, which would fetch the whole
  // name list again for each attribute that stringDescriptionOfUIElement goes through.
  Ref<Object> value;
  if (AXUIElementCopyAttributeValue(element, attribute, value.InitializeInto()) != kAXErrorSuccess || !value)
    return nullptr;
  // Kept until the scope ends rather than released now: a text value is its own description.
  return descriptionOfValue_beingVerbose(autorelease(std::move(value)), verbose);
}

// Goes by the kind of value: structured values first, then arrays, then elements, and the value's
// own description for the rest. Only structured values heed `verbose`.
String* UIElementUtilities::descriptionOfValue_beingVerbose(const Object* value, bool verbose) {
  if (!value) return nullptr;
  if (AXValueGetType(value) != kAXValueIllegalType) return stringDescriptionOfAXValue_beingVerbose(value, verbose);
  if (const Array* array = as<Array>(value)) return arrayText(*array);
  if (Element* element = as<Element>(value)) {
    // The role decides whether the element gets the bracketed form. A button titled OK gives
    // "<AXButton: “OK”>", and one without a title "<AXButton>"; if the role cannot be read, the
    // element's own description is used instead.
    Ref<Object> role;
    if (AXUIElementCopyAttributeValue(element, str(kAXRoleAttribute), role.InitializeInto()) == kAXErrorSuccess) {
      if (Object* title = valueOfAttribute_ofUIElement(str(kAXTitleAttribute), element))
        return made(format("<%@: \u201C%@\u201D>", {role.get(), title}));
      return made(format("<%@>", {role.get()}));
    }
  }
  return ownDescription(value);
}

String* UIElementUtilities::stringDescriptionOfAXValue_beingVerbose(const Object* value, bool verbose) {
  // Null means the value is of none of the four structured kinds. It then gets the same text as
  // one whose contents could not be taken out, so callers cannot tell the two apart.
  if (String* text = structuredValueText(value, verbose)) return text;
  return str("AXValue???");
}

Array* UIElementUtilities::lineageOfUIElement(Element* element) {
  // The step adds the current element's text and hands back its parent as the next element, null
  // when there is none. Both are borrowed, so each is retained to outlast the release scope.
  return collectAlongParentChain(element, [](Element* current, std::vector<Ref<Object>>& entries) {
    if (String* text = descriptionOfValue_beingVerbose(current, false)) entries.push_back(Ref<Object>::retain(text));
    return Ref<Element>::retain(parentOfUIElement(current));
  });
}

String* UIElementUtilities::lineageDescriptionOfUIElement(Element* element) {
  return lineageText(*lineageOfUIElement(element));
}

String* UIElementUtilities::descriptionOfAXDescriptionOfUIElement(Element* element) {
  Object* description = valueOfAttribute_ofUIElement(str(kAXDescriptionAttribute), element);
  // The shared constant itself is returned, not a copy.
  if (!description || description->isEqual(*str(""))) return UIElementUtilitiesNoDescription;
  return ownDescription(description);
}

// The attribute's current value decides how the text is converted, so an attribute without a
// readable value is left as it is. The same goes for values that are neither structured, text nor
// number. The results of the set calls are dropped, so a caller that must know has to read the
// attribute back.
void UIElementUtilities::setStringValue_forAttribute_ofUIElement(const String* text, const String* attribute,
                                                                 Element* element) {
  if (!text || !attribute) return;
  Ref<Object> current;  // only tells which kind of value to set
  if (AXUIElementCopyAttributeValue(element, attribute, current.InitializeInto()) != kAXErrorSuccess || !current)
    return;
  AXValueType kind = AXValueGetType(current.get());
  // The comparison relies on point, size, rectangle and range being consecutive in the
  // enumeration. The illegal kind, which plain texts and numbers report, lies below them and so
  // reaches the branches after this one.
  if (kind >= kAXValueCGPointType && kind <= kAXValueCFRangeType) {
    // A text that does not parse gives null, and nothing is set.
    if (Ref<AXValue> value = parseShortForm(kind, text->text())) AXUIElementSetAttributeValue(element, attribute, value.get());
  } else if (as<String>(current.get())) {
    AXUIElementSetAttributeValue(element, attribute, text);
  } else if (asNumber(current.get())) {
    // The number is sent as floating point even when the current value is an integer.
    AXUIElementSetAttributeValue(element, attribute, Number::floating(text->floatValue()).get());
  }
}
