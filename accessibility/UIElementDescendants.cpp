// Searches below an element in document order: bounded, and each element visited once even
// where a tree points back at an ancestor.

#include <unordered_set>
#include <vector>

#include "accessibility/UIElement.h"
#include "platform/AXNames.h"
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

bool visitDescendantsInDocumentOrder(Element* element, std::size_t budget,
                                     const std::function<bool(Element* descendant, const String* role)>& visit) {
  return visitDescendantsInDocumentOrder(
      element, budget, [&](Element* descendant, const String* role, TreePlace) { return visit(descendant, role); });
}

bool visitDescendantsInDocumentOrder(
    Element* element, std::size_t budget,
    const std::function<bool(Element* descendant, const String* role, TreePlace place)>& visit) {
  if (!element) return false;
  // Every handle is held until the walk ends, so identities stay unique meanwhile.
  std::vector<Ref<Array>> held;
  std::unordered_set<const Element*> seen{element};
  // Children still to visit, the next on top: pre-order without recursion.
  std::vector<std::pair<Element*, TreePlace>> pending;
  RoleAndChildren top = copyRoleAndChildren(element);
  auto push = [&](const Array* children, std::size_t depth) {
    if (!children) return;
    for (std::size_t i = children->count(); i-- > 0;)
      if (auto* child = as<Element>(children->at(i))) pending.push_back({child, {depth, i}});
  };
  push(top.children.get(), 1);
  held.push_back(std::move(top.children));
  while (!pending.empty()) {
    auto [current, place] = pending.back();
    pending.pop_back();
    if (!seen.insert(current).second) continue;
    if (budget-- == 0) return false;
    RoleAndChildren read = copyRoleAndChildren(current);
    if (!visit(current, read.role.get(), place)) return true;
    push(read.children.get(), place.depth + 1);
    held.push_back(std::move(read.children));
  }
  return true;
}

Ref<Array> copyDescendantsWithRole(Element* element, const String* role, std::size_t budget) {
  if (!element || !role) return nullptr;
  Ref<Array> found = Array::createMutable(8);
  visitDescendantsInDocumentOrder(element, budget, [&](Element* descendant, const String* itsRole) {
    if (role->isEqualToString(itsRole)) found->append(Ref<Object>::retain(descendant));
    return true;
  });
  return found;
}

Ref<Element> copyElementAfterWithRole(Element* element, Element* within, const String* role, std::size_t budget) {
  if (!element || !within || !role) return nullptr;
  bool passed = false;
  Ref<Element> found;
  visitDescendantsInDocumentOrder(within, budget, [&](Element* descendant, const String* itsRole) {
    if (passed && role->isEqualToString(itsRole)) {
      found = Ref<Element>::retain(descendant);
      return false;
    }
    if (descendant == element) passed = true;
    return true;
  });
  return found;
}
