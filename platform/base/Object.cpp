#include "platform/base/Object.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

bool isMainThread() {
  // The initial thread is the one whose thread id is the process id; asked once per thread.
  thread_local const bool initial = gettid() == getpid();
  return initial;
}

void Object::release() const {
  checkMainThread();
  if (immortal_) return;
  if (--count_ == 0) {
    --live_;
    delete this;
  }
}

std::string Object::description() const {
  char text[48];
  std::snprintf(text, sizeof text, "<Object %p>", static_cast<const void*>(this));
  return text;
}

bool equal(const Object* a, const Object* b) {
  if (a == b) return true;
  return a && b && a->isEqual(*b);
}

}  // namespace platform
