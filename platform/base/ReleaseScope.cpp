#include "platform/base/ReleaseScope.h"

namespace platform {

namespace {
thread_local ReleaseScope* innermost = nullptr;
}

ReleaseScope::ReleaseScope() : outer_(innermost) { innermost = this; }

ReleaseScope::~ReleaseScope() {
  innermost = outer_;
  // Releasing may free objects whose destructors autorelease nothing, so a plain clear suffices.
  held_.clear();
}

Object* autoreleaseObject(Ref<Object> owned) {
  Object* borrowed = owned.get();
  if (!owned) return nullptr;
  if (innermost) {
    innermost->held_.push_back(std::move(owned));
  } else {
    thread_local ReleaseScope threadScope;  // the outermost scope, drained when the thread ends
    threadScope.held_.push_back(std::move(owned));
  }
  return borrowed;
}

}  // namespace platform
