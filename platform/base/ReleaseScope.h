#pragma once
// Borrowed results: an operation that is not a copy-style one hands its owned value to the
// innermost release scope and returns it borrowed. The scope releases it when it ends; the
// main run loop opens one around each event, so a borrowed result lives until the end of
// the current event's handling.

#include <vector>

#include "platform/base/Object.h"

namespace platform {

class ReleaseScope {
 public:
  ReleaseScope();
  ~ReleaseScope();
  ReleaseScope(const ReleaseScope&) = delete;
  ReleaseScope& operator=(const ReleaseScope&) = delete;

  // Objects this scope will release.
  std::size_t size() const { return held_.size(); }

 private:
  friend Object* autoreleaseObject(Ref<Object>);
  std::vector<Ref<Object>> held_;
  ReleaseScope* outer_;
};

Object* autoreleaseObject(Ref<Object> owned);

// Hands `owned` to the innermost scope and returns it borrowed. Outside every scope the
// object lives until the thread ends.
template <class T>
T* autorelease(Ref<T> owned) {
  T* borrowed = owned.get();
  autoreleaseObject(Ref<Object>(std::move(owned)));
  return borrowed;
}

}  // namespace platform
