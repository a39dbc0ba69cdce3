#pragma once
// A simulated file manager that tests and tools drive: it launches, quits and relaunches
// under new process identifiers, and opens copy windows with the structure the copy-window
// watcher reads: a title, a close button (subrole "AXCloseButton", "AXEnabled"), and a
// scroll area holding the status lines (static texts; the second is the status) and a
// progress indicator with a value from 0 to 1. It can also behave as a real file manager
// does: build a copy window after announcing it, or crash.

#include <optional>
#include <string>
#include <vector>

#include "platform/sim/Desktop.h"

namespace platform::sim {

struct CopyWindow {
  std::string title = "Copy";
  bool closeButtonEnabled = false;
  std::vector<std::string> statusLines = {"Copying 3 items to \xE2\x80\x9C" "Backup\xE2\x80\x9D",
                                          "Preparing to copy\xE2\x80\xA6"};
  std::optional<double> progress = 0.0;  // none: the indicator has no value
  // More than 0: the window appears untitled and empty, and is announced, at once; this many
  // seconds later it gets, one change at a time (each its own run-loop item): its title
  // (with "AXTitleChanged"), its close button, then its scroll area with all inside.
  double lateBy = 0;
};

class SimFinder {
 public:
  static constexpr const char* kBundleIdentifier = "com.apple.finder";
  static constexpr const char* kBundlePath = "/System/Library/CoreServices/Finder.app";

  explicit SimFinder(Desktop& desktop) : desktop_(desktop) {}

  // Starts the file manager (with one ordinary window); returns its process identifier.
  pid_t launch();
  void quit();
  // Quits as an application that crashes or exits on a real service: no element sends
  // "AXUIElementDestroyed", only the workspace's termination is posted.
  void crash();
  pid_t relaunch();
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }

  // Opens a copy window; null while the file manager is not running.
  Ref<Element> openCopyWindow(const CopyWindow& window = {});
  // Opens any other window from tree text (its first line is the window).
  Ref<Element> openWindow(std::string_view tree);
  // The status line is the second static text; the first is line 0.
  void setStatusLine(Element* window, std::size_t line, std::string text);
  void setStatus(Element* window, std::string text) { setStatusLine(window, 1, std::move(text)); }
  void setProgress(Element* window, double value);
  void setCloseButtonEnabled(Element* window, bool enabled);
  // Retitles the window, with "AXTitleChanged".
  void setTitle(Element* window, std::string title);
  void close(Element* window) { desktop_.destroy(window); }

 private:
  void end(QuitStyle style);

  Desktop& desktop_;
  pid_t pid_ = -1;
};

}  // namespace platform::sim
