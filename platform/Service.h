#pragma once
// Where the platform's services are found. A backend (the simulated desktop in tests and
// tools, a real desktop later) installs its implementation of each service for as long as
// an `Installed` guard lives; nothing else is global.

#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace platform {

class AccessibilityService;

// Process-lived state that holds what a backend made (a cached element, an observer) must not
// reach the next backend. Its owner declares one `Reset` beside that state; every reset runs
// when a backend's accessibility service is uninstalled, while that service is still installed.
class BackendLifetime {
 public:
  class Reset {
   public:
    explicit Reset(std::function<void()> reset) { resets().push_back(std::move(reset)); }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;
  };

  static void uninstalling() {
    for (const std::function<void()>& reset : resets()) reset();
  }

 private:
  static std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> registered;
    return registered;
  }
};

template <class Service>
class Installed {
 public:
  explicit Installed(Service& service) : previous_(current_) { current_ = &service; }
  // Installs none while it lives: whatever was installed is missing until it ends.
  explicit Installed(std::nullptr_t) : previous_(current_) { current_ = nullptr; }
  ~Installed() {
    if constexpr (std::is_same_v<Service, AccessibilityService>) {
      if (current_) BackendLifetime::uninstalling();
    }
    current_ = previous_;
  }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

  // The installed implementation, or null when none is.
  static Service* current() { return current_; }

 private:
  Service* previous_;
  static inline Service* current_ = nullptr;
};

template <class Service>
Service* installed() {
  return Installed<Service>::current();
}

}  // namespace platform
