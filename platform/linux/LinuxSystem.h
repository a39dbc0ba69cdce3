#pragma once
// Every Linux service the application reaches, each installed while the system lives: the
// accessibility interface over AT-SPI2, the GLib main run loop, the clock, running
// applications and launches, processes and their windows, screens and input, the user's log,
// bundle, files, settings, login item and notifications, and the application object with its
// settings window and status icon. Its header shows nothing of GLib, GTK, AT-SPI or X11, so
// the application and tools include it freely.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::lnx {

class LinuxApplication;

struct LinuxSystemOptions {
  // The folder of the main user-interface resource and the localised texts in the build
  // tree; an installed program uses its own, beside it.
  std::string resourcesPath;
  // Executable names standing for the identifiers the application asks for
  // ("exe=identifier,..."); empty for none.
  std::string identifierMapping;
};

class LinuxSystem {
 public:
  // Null with `problem` set (one line) when there is neither an X nor a Wayland display, or no
  // session bus; without X only what needs X fails, with its own failure result. A
  // missing accessibility bus is no failure: access is then off.
  static std::unique_ptr<LinuxSystem> start(const LinuxSystemOptions& options, std::string* problem);
  ~LinuxSystem();

  // Why the accessibility bus is missing; empty when it answers.
  const std::string& accessibilityProblem() const;
  // Remote requests made so far and the time they took.
  std::uint64_t requests() const;
  double requestSeconds() const;
  // Told of each remote request as it is sent: the element's path and the interface it reads.
  void watchRequests(std::function<void(const std::string& path, const std::string& interface)> watch);
  // The processes of the applications on the accessibility bus, in the registry's order.
  std::vector<int> applicationProcesses() const;
  // Element handles alive now.
  std::size_t liveElements() const;
  // Returns once every accessibility event that the process sent before now has arrived (for
  // tests that change an application behind the layer's back and then read it).
  void awaitAccessibilityEventsOf(pid_t pid);
  // Handles the run loop's items until `done()` holds or `seconds` pass; whether it held.
  bool runUntil(const std::function<bool()>& done, double seconds);

  // Makes this the session's one Tarnwick. False when another one runs already: it was asked
  // to show its settings window, or `problem` says why that could not be done.
  bool claimSingleInstance(std::string* problem);
  // The application object, for tests that look at the settings window.
  LinuxApplication& application();

 private:
  struct Services;
  explicit LinuxSystem(std::unique_ptr<Services> services);
  std::unique_ptr<Services> services_;
};

}  // namespace platform::lnx
