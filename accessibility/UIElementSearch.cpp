// Searches through one level of an element's children (or an application's windows).

#include "accessibility/UIElement.h"
#include "platform/AXNames.h"
#include "platform/base/Regex.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

// The element's list attribute ("AXChildren", "AXWindows"), owned; null when it cannot be
// read or is not a list.
Ref<Array> copyList(Element* element, const char* attribute) {
  AXUIElementPrefetchDescendants(element, 1);  // the search reads every item it passes
  Ref<Object> value;
  if (AXUIElementCopyAttributeValue(element, str(attribute), value.InitializeInto()) != kAXErrorSuccess) return nullptr;
  return Ref<Array>::retain(as<Array>(value.get()));
}

// A search's list and the first of its items that passed the test (borrowed from the list).
struct Found {
  Ref<Array> list;
  Element* item = nullptr;
};

template <class Test>
Found findFirst(Element* element, const char* listAttribute, Test test) {
  Found found{copyList(element, listAttribute)};
  if (!found.list) return found;
  for (const Ref<Object>& item : found.list->items()) {
    Element* candidate = as<Element>(item.get());
    if (test(candidate)) {
      found.item = candidate;
      break;
    }
  }
  return found;
}

template <class Test>
Ref<Array> copyAllChildren(Element* element, Test test) {
  Ref<Array> children = copyList(element, kAXChildrenAttribute);
  if (!children) return nullptr;
  Ref<Array> matches = Array::createMutable(128);
  for (const Ref<Object>& item : children->items())
    if (test(as<Element>(item.get()))) matches->append(item);
  return matches;
}

// The child's value receives isEqual: with the wanted value: never true for a missing value.
bool valueIsEqual(Element* child, const String* attribute, const Object* wanted) {
  Ref<Object> value = copyValueOfExistingAttribute(attribute, child);
  return value && equal(value.get(), wanted);
}

// The wanted text receives isEqualToString: with the child's text value.
bool wantedTextIsEqual(Element* child, const char* attribute, const String* wanted) {
  Ref<Object> value = copyValueOfExistingAttribute(str(attribute), child);
  return wanted && wanted->isEqualToString(as<String>(value.get()));
}

// Whether one of `titles` (an array's items, a dictionary's keys) equals `title`.
bool containsTitle(const Object* titles, const String* title) {
  if (!title) return false;
  if (const Array* array = as<Array>(titles)) {
    for (const Ref<Object>& candidate : array->items())
      if (const String* text = as<String>(candidate.get()); text && text->isEqualToString(title)) return true;
  } else if (const Dictionary* dictionary = as<Dictionary>(titles)) {
    for (const auto& [key, value] : dictionary->entries())
      if (key == title->text()) return true;
  }
  return false;
}

}  // namespace

Ref<Element> copyElementInChildren(Element* element, const String* attribute, const Object* wanted) {
  Found found =
      findFirst(element, kAXChildrenAttribute, [&](Element* child) { return valueIsEqual(child, attribute, wanted); });
  if (!found.item) return nullptr;
  Ref<Element> child = Ref<Element>::retain(found.item);
  autorelease(std::move(found.list));
  return child;
}

Ref<Array> copyElementsInChildren(Element* element, const String* attribute, const Object* wanted) {
  return copyAllChildren(element, [&](Element* child) { return valueIsEqual(child, attribute, wanted); });
}

Ref<Array> copyElementsInChildrenByRegex(Element* element, const String* attribute, const String* expression) {
  Regex regex(expression);
  return copyAllChildren(element, [&](Element* child) {
    return regex.matches(copyValueOfExistingAttribute(attribute, child).get());
  });
}

Ref<Element> copyRoleElementInChildren(Element* element, const String* role) {
  return Ref<Element>::retain(findFirst(element, kAXChildrenAttribute, [&](Element* child) {
                                return wantedTextIsEqual(child, kAXRoleAttribute, role);
                              }).item);
}

Ref<Element> copyTitleElementInChildren(Element* element, const Object* titles) {
  return Ref<Element>::retain(findFirst(element, kAXChildrenAttribute, [&](Element* child) {
                                Ref<Object> title = copyValueOfExistingAttribute(str(kAXTitleAttribute), child);
                                return containsTitle(titles, as<String>(title.get()));
                              }).item);
}

Ref<Element> copyIndexElementInChildren(Element* element, std::int32_t index) {
  Ref<Array> children = copyList(element, kAXChildrenAttribute);
  // Widened with its sign and compared unsigned, so a negative index is out of range too.
  if (!children || static_cast<std::uint64_t>(static_cast<std::int64_t>(index)) >= children->count()) return nullptr;
  return Ref<Element>::retain(as<Element>(children->at(static_cast<std::size_t>(index))));
}

std::int32_t performActionInChildren(Element* element, const String* attribute, const Object* wanted,
                                     const String* action, const String* requiredAttribute) {
  Found found = findFirst(element, kAXChildrenAttribute, [&](Element* child) {
    Object* value = autorelease(copyValueOfExistingAttribute(attribute, child));
    return value && equal(value, wanted) && autorelease(copyValueOfExistingAttribute(requiredAttribute, child));
  });
  if (!found.item) return -1;
  AXUIElementPerformAction(found.item, action);  // asked for is enough; the answer is not looked at
  return 0;
}

Ref<Element> copyApplicationWindowWithName(pid_t pid, const String* title) {
  Ref<Element> application = AXUIElementCreateApplication(pid);
  return Ref<Element>::retain(findFirst(application.get(), kAXWindowsAttribute, [&](Element* window) {
                                return wantedTextIsEqual(window, kAXTitleAttribute, title);
                              }).item);
}
