#pragma once
// The one walk up an element's parent chain that every lineage-like operation shares. It
// runs in a loop (no recursion, so a very deep chain cannot overflow the stack), ends at a
// parent already visited, so a chain that loops ends too, and ends when its time on the
// installed clock is up, so a chain that never ends (an application can make one) ends
// too; any chain read within that time is walked whole, in linear time.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/base/ReleaseScope.h"

// How long a walk up goes on, at most: far longer than any real chain takes.
inline constexpr double kParentChainSeconds = 2.0;

// Calls `visit` with the element and then with each ancestor, bottom up. `visit` returns
// that element's parent (owned) or null at the top. Every handle is held until the walk
// ends, so each ancestor is released exactly once and identities stay unique meanwhile.
template <class Visit>
void walkParentChain(platform::Element* element, Visit visit) {
  const double deadline = platform::currentDate()->seconds() + kParentChainSeconds;
  std::unordered_set<const platform::Element*> seen;
  std::vector<platform::Ref<platform::Element>> held;
  for (platform::Element* current = element; current;) {
    seen.insert(current);
    platform::Ref<platform::Element> parent = visit(current);
    if (!parent || seen.count(parent.get()) || platform::currentDate()->seconds() > deadline) break;
    current = parent.get();
    held.push_back(std::move(parent));
  }
}

// A list built along the walk, handed back topmost first (borrowed): `visit` adds what it
// finds for an element to `found` and returns that element's parent, as for walkParentChain.
template <class Visit>
platform::Array* collectAlongParentChain(platform::Element* element, Visit visit) {
  std::vector<platform::Ref<platform::Object>> found;
  walkParentChain(element, [&](platform::Element* current) { return visit(current, found); });
  std::reverse(found.begin(), found.end());
  return platform::autorelease(platform::Array::create(std::move(found)));
}
