#pragma once
// The application object on Linux: GTK starts on the display (here only: no other program
// of the backend shows windows), the shared loader builds the settings window from the main
// user-interface resource as GTK widgets and finishes launching, and the GLib main loop
// runs. What the user does with the window, a second start of Tarnwick and a click on its
// status icon reach the delegate through the loader, on the main run loop. Linux has no
// preference panes: the "Open Accessibility Settings…" button opens the desktop's own
// instead, or says in the window's message which to open.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Application.h"
#include "platform/common/SettingsWindowLoader.h"
#include "platform/linux/GMainRunLoop.h"
#include "platform/linux/GtkSettingsWindow.h"

namespace platform::lnx {

class LinuxApplication final : public ApplicationService {
 public:
  explicit LinuxApplication(GMainRunLoop& runLoop) : runLoop_(runLoop) {}

  int main(int argc, char** argv) override;
  // Showing the settings window brings it to the front already.
  void activateIgnoringOtherApps(bool) override {}
  std::vector<std::string> systemPreferencePanesDirectories() override { return {}; }

  // Starts GTK and loads, connects and finishes launching without running the loop; false
  // (with error()) when there is no display for GTK or the resource or delegate is bad.
  bool launch();
  const std::string& error() const { return error_; }
  // A second start or a click on the status icon: tells the delegate, on the main run loop.
  void reopen();

  // --- what the user sees; null for a name the resource does not have ---
  GtkSettingsWindow* window(std::string_view name) const;
  GtkMessageField* textField(std::string_view name) const;
  GtkSettingsControl* control(std::string_view name) const;

 private:
  void use(const UserInterfaceObject& control, Ref<Object> value);
  // Runs `work` on the main run loop, unless this application has gone by then.
  void later(std::function<void()> work);

  GMainRunLoop& runLoop_;
  std::string error_;
  common::SettingsWindowLoader loader_;
  std::shared_ptr<LinuxApplication*> self_ = std::make_shared<LinuxApplication*>(this);
};

}  // namespace platform::lnx
