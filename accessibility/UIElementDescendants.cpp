// Searches below an element in document order: bounded in time, and each element visited once
// even where a tree points back at an ancestor.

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

DescendantWalk::DescendantWalk(Element* element) : root_(Ref<Element>::retain(element)) {}

bool DescendantWalk::resume(double seconds, const DescendantVisitor& visit) {
  if (ended_ || !root_) return true;
  const double deadline = currentDate()->seconds() + seconds;
  // Every handle is held until the walk ends, so identities stay unique meanwhile.
  auto push = [&](Ref<Array> children, std::size_t depth) {
    if (!children) return;
    for (std::size_t i = children->count(); i-- > 0;)
      if (auto* child = as<Element>(children->at(i))) pending_.push_back({child, {depth, i}});
    held_.push_back(std::move(children));
  };
  if (!started_) {
    started_ = true;
    seen_.insert(root_.get());
    push(copyRoleAndChildren(root_.get()).children, 1);
  }
  while (!pending_.empty()) {
    auto [current, place] = pending_.back();
    if (seen_.count(current)) {
      pending_.pop_back();
      continue;
    }
    if (currentDate()->seconds() > deadline) return false;
    pending_.pop_back();
    seen_.insert(current);
    RoleAndChildren read = copyRoleAndChildren(current);
    if (!visit(current, read.role.get(), place)) break;
    push(std::move(read.children), place.depth + 1);
  }
  ended_ = true;
  return true;
}

bool DescendantWalk::resume(double seconds, const std::function<bool(Element* descendant, const String* role)>& visit) {
  return resume(seconds, [&](Element* descendant, const String* role, TreePlace) { return visit(descendant, role); });
}

bool visitDescendantsInDocumentOrder(Element* element, double seconds, const DescendantVisitor& visit) {
  if (!element) return false;
  return DescendantWalk(element).resume(seconds, visit);
}

bool visitDescendantsInDocumentOrder(Element* element, double seconds,
                                     const std::function<bool(Element* descendant, const String* role)>& visit) {
  if (!element) return false;
  return DescendantWalk(element).resume(seconds, visit);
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
