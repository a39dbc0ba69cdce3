#include "platform/base/Object.h"

#include <cstdio>

namespace platform {

void Object::release() const {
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
