#pragma once
// The copy desktop on the simulated system: every simulated service the application
// reaches, with the application's resources from the source tree. Tests that look at the
// simulation itself (request counts, live handles, the settings window's state) reach it
// through `simulation()`, which no other desktop has.

#include "app/TarnwickMain.h"
#include "platform/sim/SimulatedSystem.h"
#include "tests/support/CopyDesktopDriver.h"

class SimulatedCopyDesktop final : public CopyDesktopDriver {
 public:
  explicit SimulatedCopyDesktop(const DesktopSetup& setup)
      : system_(setup.settingsHome, TARNWICK_SOURCE_DIR "/resources", setup.languages) {
    system_.desktop.setAPIEnabled(setup.accessEnabled);
  }

  platform::sim::SimulatedSystem& simulation() { return system_; }

  pid_t launchFileManager() override { return system_.finder.launch(); }
  void quitFileManager() override { system_.finder.quit(); }
  pid_t relaunchFileManager() override { return system_.finder.relaunch(); }
  pid_t fileManagerPid() const override { return system_.finder.pid(); }

  platform::Ref<platform::Element> openCopyWindow(const CopyWindow& window) override {
    return system_.finder.openCopyWindow(window);
  }
  void setStatusLine(platform::Element* window, std::size_t line, std::string text) override {
    system_.finder.setStatusLine(window, line, std::move(text));
  }
  void setProgress(platform::Element* window, double value) override { system_.finder.setProgress(window, value); }
  void close(platform::Element* window) override { system_.finder.close(window); }

  void settle() override { system_.desktop.runLoop().runUntilIdle(); }
  double now() override { return system_.desktop.clock().now(); }
  void runUntil(double seconds) override { system_.desktop.runLoop().advance(seconds - now()); }

  int startApplication() override {
    // The entry point runs the main loop until stopped: it stops once the launch is handled.
    platform::sim::SimRunLoop& loop = system_.desktop.runLoop();
    loop.after(0, [&loop] { loop.stop(); });
    std::string name = "tarnwick";
    char* argv[] = {name.data(), nullptr};
    return TarnwickMain(1, argv);
  }
  std::string applicationError() const override { return system_.application.error(); }
  platform::ApplicationDelegate* applicationDelegate() const override { return system_.application.delegate(); }
  const std::vector<platform::GrowlNotification>& posted() const override { return system_.notifications.posted(); }
  const std::vector<std::string>& logged() const override { return system_.log.lines(); }

 private:
  platform::sim::SimulatedSystem system_;
};
