#pragma once
// What a test does to a desktop on which the application watches file copies, whatever
// backend stands behind it: it runs the file manager and its copy windows, lets time pass and
// events arrive, starts the application, and reads what the application posted and logged.
// An implementation installs every service the application reaches while it lives and is
// made from a `DesktopSetup`.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Notifications.h"
#include "platform/sim/SimFinder.h"

struct DesktopSetup {
  std::string settingsHome;  // the folder of the settings file
  std::vector<std::string> languages = {"en"};
  bool accessEnabled = true;  // access for assistive devices
};

// How a copy window looks: its title, close-button state, status lines and progress.
using CopyWindow = platform::sim::CopyWindow;

class CopyDesktopDriver {
 public:
  virtual ~CopyDesktopDriver() = default;

  // --- the file manager ---
  // Starts it, with one ordinary window, unless it runs; its process identifier.
  virtual pid_t launchFileManager() = 0;
  virtual void quitFileManager() = 0;
  // Quits it and starts it again under a new process identifier, which it returns.
  virtual pid_t relaunchFileManager() = 0;
  // -1 while it does not run.
  virtual pid_t fileManagerPid() const = 0;

  // --- its copy windows ---
  // Null while the file manager does not run.
  virtual platform::Ref<platform::Element> openCopyWindow(const CopyWindow& window) = 0;
  // Line 0 is the first status line; line 1 is the status.
  virtual void setStatusLine(platform::Element* window, std::size_t line, std::string text) = 0;
  void setStatus(platform::Element* window, std::string text) { setStatusLine(window, 1, std::move(text)); }
  virtual void setProgress(platform::Element* window, double value) = 0;
  virtual void close(platform::Element* window) = 0;

  // --- time and events ---
  // Handles every event that has arrived, without letting time pass.
  virtual void settle() = 0;
  // The desktop's clock, in seconds.
  virtual double now() = 0;
  // Lets time pass until the clock reads `seconds`, handling what comes due on the way.
  virtual void runUntil(double seconds) = 0;

  // --- the application ---
  // Starts it through its entry point and returns once launching has been handled: the entry
  // point's result, 0 when it started.
  virtual int startApplication() = 0;
  // Why the application object could not launch; empty when it could.
  virtual std::string applicationError() const = 0;
  // The delegate the application object made, or null before a launch.
  virtual platform::ApplicationDelegate* applicationDelegate() const = 0;
  // Every notification the application posted, in order.
  virtual const std::vector<platform::GrowlNotification>& posted() const = 0;
  // Every line the application logged, in order.
  virtual const std::vector<std::string>& logged() const = 0;
};
