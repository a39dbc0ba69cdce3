#pragma once
// Where the platform's services are found. A backend (the simulated desktop in tests and
// tools, a real desktop later) installs its implementation of each service for as long as
// an `Installed` guard lives; nothing else is global.

namespace platform {

template <class Service>
class Installed {
 public:
  explicit Installed(Service& service) : previous_(current_) { current_ = &service; }
  ~Installed() { current_ = previous_; }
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
