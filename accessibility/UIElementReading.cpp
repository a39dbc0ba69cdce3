// Attribute reading with the toolkit's pseudo-attributes, and the plain description texts.

#include <cstdint>

#include "accessibility/ParentChain.h"
#include "accessibility/UIElement.h"
#include "accessibility/ValueText.h"
#include "platform/AXNames.h"
#include "platform/base/Format.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

Ref<String> copyActionsText(Element* element) {
  Ref<Array> names;
  if (AXUIElementCopyActionNames(element, names.InitializeInto()) != kAXErrorSuccess) return nullptr;
  std::string text;
  // Each name ends with a newline: "AXPress" and "AXRaise" give two lines, and an element with no
  // actions gives an empty text rather than null.
  for (const Ref<Object>& name : names->items()) text += format("%@\n", {name.get()});
  return String::create(std::move(text));
}

bool isEmptyText(const Object* value) {
  const String* text = as<String>(value);
  return text && text->length() == 0;
}

}  // namespace

Ref<Object> copyValueOfExistingAttribute(const String* attribute, Element* element) {
  if (!attribute || attribute->length() == 0) return nullptr;
  // Building the lineage calls back into this function for the title, description and parent
  // attributes, none of which is "lineage", so the recursion ends. The borrowed text is retained
  // because the caller owns the result.
  if (attribute->text() == "lineage") return Ref<Object>::retain(lineageDescriptionOfUIElement(element));
  if (attribute->text() == "actions") return copyActionsText(element);
  Ref<Object> value;
  if (AXUIElementCopyAttributeValue(element, attribute, value.InitializeInto()) != kAXErrorSuccess) return nullptr;
  return value;
}

String* stringDescriptionOfAXValue(const Object* value, bool verbose) {
  if (String* structured = structuredValueText(value, verbose)) return structured;
  if (const String* text = as<String>(value)) return const_cast<String*>(text);
  if (const Number* number = asNumber(value)) {
    double d = number->doubleValue();
    // Whole numbers with a 32-bit truncation print as integers, everything else with "%f".
    bool truncatable = d > -2147483649.0 && d < 2147483648.0;
    // The range test runs first because converting a double outside the 32-bit range is undefined.
    // So 3.0 prints "3", 2.5 prints "2.500000", and 3000000000.0 takes the "%f" path although it
    // is whole.
    if (truncatable && d - static_cast<double>(static_cast<std::int32_t>(d)) == 0.0)
      return autorelease(String::create(format("%d", {number->longValue()})));
    return autorelease(String::create(format("%f", {d})));
  }
  return str("AXValue???");
}

String* descriptionOfValue(const Object* value, bool verbose) {
  if (!value) return nullptr;
  // Only structured values go to stringDescriptionOfAXValue from here; plain texts and numbers,
  // like elements whose role cannot be read, reach ownDescription at the end.
  if (AXValueGetType(value) != kAXValueIllegalType) return stringDescriptionOfAXValue(value, verbose);
  if (const Array* array = as<Array>(value)) return arrayText(*array);
  if (Element* element = as<Element>(value)) {
    Ref<Object> role;
    if (AXUIElementCopyAttributeValue(element, str(kAXRoleAttribute), role.InitializeInto()) == kAXErrorSuccess) {
      Ref<Object> title = copyValueOfExistingAttribute(str(kAXTitleAttribute), element);
      // A missing or empty title gives way to the description if one can be read: title "" and
      // description "Close" show "Close" after the role. Without a description, an empty title is
      // still shown as "" and a missing one leaves the role alone.
      if (!title || isEmptyText(title.get())) {
        if (Ref<Object> description = copyValueOfExistingAttribute(str(kAXDescriptionAttribute), element))
          title = std::move(description);
      }
      if (title) return autorelease(String::create(format("<%@: \"%@\">", {role.get(), title.get()})));
      return autorelease(String::create(format("<%@>", {role.get()})));
    }
  }
  return ownDescription(value);
}

Array* lineageOfUIElement(Element* element) {
  return collectAlongParentChain(element, [](Element* current, std::vector<Ref<Object>>& entries) {
    // An element without a description adds no entry, yet the walk still goes on to its parent.
    if (String* text = descriptionOfValue(current, false)) entries.push_back(Ref<Object>::retain(text));
    Ref<Object> parent = copyValueOfExistingAttribute(str(kAXParentAttribute), current);
    return Ref<Element>::retain(as<Element>(parent.get()));
  });
}

String* lineageDescriptionOfUIElement(Element* element) { return lineageText(*lineageOfUIElement(element)); }

Array* roleLineageOfUIElement(Element* element) {
  static Array* const attrArray = Object::immortal(
      Array::create({Ref<Object>::retain(str(kAXRoleAttribute)), Ref<Object>::retain(str(kAXParentAttribute))}).leak());
  return collectAlongParentChain(element, [](Element* current, std::vector<Ref<Object>>& roles) -> Ref<Element> {
    Ref<Array> answer;
    if (AXUIElementCopyMultipleAttributeValues(current, attrArray, 0, answer.InitializeInto()) != kAXErrorSuccess)
      return nullptr;
    // The answers stand in the order of `attrArray`, role then parent, and an unread attribute
    // arrives as an error-typed value. For the role that means no entry while the walk goes on;
    // for the parent it ends the walk, keeping the roles gathered so far.
    Object* role = answer->at(0);
    if (role && AXValueGetType(role) != kAXValueAXErrorType) roles.push_back(Ref<Object>::retain(role));
    Object* parent = answer->at(1);
    if (AXValueGetType(parent) == kAXValueAXErrorType) return nullptr;
    return Ref<Element>::retain(as<Element>(parent));
  });
}
