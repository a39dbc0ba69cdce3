// Searches below an element in document order: bounded in time, and each element visited once
// even where a tree points back at an ancestor.

#include <unordered_set>
#include <vector>

#include "accessibility/UIElement.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

// What one request tells of an element: its role and its children (owned; null when unread).
struct RoleAndChildren {
  Ref<String> role;
  Ref<Array> children;
};

RoleAndChildren copyRoleAndChildren(Element* element) {
  Ref<Array> names = Array::ofStrings({kAXRoleAttribute, kAXChildrenAttribute});
  Ref<Array> values;
  RoleAndChildren read;
  if (AXUIElementCopyMultipleAttributeValues(element, names.get(), 0, values.InitializeInto()) != kAXErrorSuccess ||
      !values || values->count() != 2)
    return read;
  read.role = Ref<String>::retain(as<String>(values->at(0)));
  read.children = Ref<Array>::retain(as<Array>(values->at(1)));
  return read;
}

}  // namespace

bool visitDescendantsInDocumentOrder(Element* element, double seconds,
                                     const std::function<bool(Element* descendant, const String* role)>& visit) {
  if (!element) return false;
  const double deadline = currentDate()->seconds() + seconds;
  // Every handle is held until the walk ends, so identities stay unique meanwhile.
  std::vector<Ref<Array>> held;
  std::unordered_set<const Element*> seen{element};
  // Children still to visit, the next on top: pre-order without recursion.
  std::vector<Element*> pending;
  RoleAndChildren top = copyRoleAndChildren(element);
  auto push = [&](const Array* children) {
    if (!children) return;
    for (std::size_t i = children->count(); i-- > 0;)
      if (auto* child = as<Element>(children->at(i))) pending.push_back(child);
  };
  push(top.children.get());
  held.push_back(std::move(top.children));
  while (!pending.empty()) {
    Element* current = pending.back();
    pending.pop_back();
    if (!seen.insert(current).second) continue;
    if (currentDate()->seconds() > deadline) return false;
    RoleAndChildren read = copyRoleAndChildren(current);
    if (!visit(current, read.role.get())) return true;
    push(read.children.get());
    held.push_back(std::move(read.children));
  }
  return true;
}

Ref<Array> copyDescendantsWithRole(Element* element, const String* role, double seconds) {
  if (!element || !role) return nullptr;
  Ref<Array> found = Array::createMutable(8);
  visitDescendantsInDocumentOrder(element, seconds, [&](Element* descendant, const String* itsRole) {
    if (role->isEqualToString(itsRole)) found->append(Ref<Object>::retain(descendant));
    return true;
  });
  return found;
}

Ref<Element> copyElementAfterWithRole(Element* element, Element* within, const String* role, double seconds) {
  if (!element || !within || !role) return nullptr;
  bool passed = false;
  Ref<Element> found;
  visitDescendantsInDocumentOrder(within, seconds, [&](Element* descendant, const String* itsRole) {
    if (passed && role->isEqualToString(itsRole)) {
      found = Ref<Element>::retain(descendant);
      return false;
    }
    if (descendant == element) passed = true;
    return true;
  });
  return found;
}
