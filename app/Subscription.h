#pragma once
// One observer's subscription to a notification on an element, ended when it goes: a record
// that holds its subscriptions leaves none behind. Main thread only.

#include "platform/Accessibility.h"

class Subscription {
 public:
  Subscription() = default;
  // Subscribes; one that exists already is as good as a new one. Empty when it failed, with
  // the failure in `error`.
  static Subscription make(platform::Observer* observer, platform::Element* element, const char* notification,
                           void* refcon, platform::AXError* error);
  Subscription(Subscription&& other) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { end(); }

  explicit operator bool() const { return element_ != nullptr; }
  void end();

 private:
  platform::Ref<platform::Observer> observer_;
  platform::Ref<platform::Element> element_;
  const char* notification_ = nullptr;
};
