// The main job on the headless desktop: a real copy by a real file manager, watched by
// tarnwick, shown by a real notification server. Starts openbox and dunst, has the file
// manager copy a big file from the slow filesystem, prints every notification as it
// reaches the server, and ends with a picture of the screen showing the last one.
//   demo_copy FILE-MANAGER MEBIBYTES SCREENSHOT.png   (inside tools/desktop-session; tools/demo runs it)

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/linux/LinuxSystem.h"
#include "platform/linux/X11Display.h"
#include "tests/linux/demo/NotificationMonitor.h"
#include "tests/linux/support/FileManagers.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tests/linux/support/Screenshot.h"
#include "tests/linux/support/SlowCopySource.h"
#include "tools/TempFolder.h"

using namespace tarnwick::testing;

namespace {

using Clock = std::chrono::steady_clock;

// A status of its own, so a caller can tell a program that is not installed from a failed demo (1)
// and wrong usage (2).
constexpr int kExitMissing = 77;
constexpr int kMebibytesPerSecond = 10;
constexpr int kProgressIntervalSeconds = 2;
// At 10 MiB/s the copy limit leaves room for less than 600 MiB; a size of 300 takes about 30
// seconds.
constexpr double kStartSeconds = 30.0, kCopySeconds = 60.0, kEndSeconds = 15.0;

// Hands the status back so that main can report and leave in a single return statement.
int fail(const std::string& why, int status = EXIT_FAILURE) {
  std::cerr << "demo: " << why << "\n";
  return status;
}

// The settings a first start would have, but a progress every two seconds and no settings window.
void writeSettings(const std::string& configHome) {
  // The stream does not create missing folders, so they must exist before the file is opened.
  std::filesystem::create_directories(configHome + "/tarnwick");
  std::ofstream(configHome + "/tarnwick/settings.json")
      << "{\"ShowProgressMessageInterval\": " << kProgressIntervalSeconds << ", \"ShowSettingsOnLaunch\": false}\n";
}

bool knownFileManager(const std::string& name) {
  for (const FileManager& fileManager : fileManagers())
    if (name == fileManager.name) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first because the later conditions index argv. atoi gives 0 for text that
  // is no number, so that also ends in the usage message.
  if (argc != 4 || !knownFileManager(argv[1]) || std::atoi(argv[2]) <= 0)
    return fail("usage: demo_copy thunar|nemo|caja|dolphin|nautilus MEBIBYTES SCREENSHOT.png", 2);
  const FileManager& kind = fileManagerNamed(argv[1]);
  const std::string screenshot = argv[3];
  // Both programs are looked for before anything is started, so a missing one is reported at once
  // and not as a timeout later.
  if (access((std::string("/usr/bin/") + kind.name).c_str(), X_OK) != 0)
    return fail(std::string(kind.name) + " is not installed (run tools/setup)", kExitMissing);
  if (access(TARNWICK_DUNST, X_OK) != 0) return fail("dunst is not installed (run tools/setup)", kExitMissing);

  std::string problem;
  std::unique_ptr<platform::lnx::LinuxSystem> system =
      platform::lnx::LinuxSystem::start({TARNWICK_SOURCE_DIR "/resources", ""}, &problem);
  if (!system) return fail(problem);
  std::unique_ptr<platform::lnx::X11Display> display = platform::lnx::X11Display::open(&problem);
  if (!display) return fail(problem);
  // Held in a variable until main returns, because the desktop needs its window manager for the
  // whole run.
  std::unique_ptr<ChildProcess> windowManager = startOpenbox(*display, *system, &problem);
  if (!windowManager) return fail(problem, kExitMissing);

  const Clock::time_point start = Clock::now();
  NotificationMonitor monitor(std::cout, start);
  // A failed update() also ends the wait, so a broken monitor does not use up the full 30 seconds;
  // the second test then tells the two outcomes apart. This has to come before dunst and tarnwick
  // start, as messages sent before the bus accepts the monitor are not seen.
  if (!system->runUntil([&] { return !monitor.update() || monitor.monitoring(); }, kStartSeconds) ||
      !monitor.monitoring())
    return fail("the bus monitor did not start");
  ChildProcess dunst({TARNWICK_DUNST});
  if (!system->runUntil(notificationServerRunsOnTheSession, kStartSeconds))
    return fail("dunst did not start: " + dunst.output(true));

  TempFolder folder;
  SlowCopySource source(folder.path(), "source", SlowFile{"slow.bin", std::atoi(argv[2]), kMebibytesPerSecond});
  const std::string destination = folder.path() + "/destination";
  std::filesystem::create_directories(destination);
  // Every later wait goes through this wrapper, so notifications are printed with the time they
  // came even while main waits for something else.
  auto runUntil = [&](const std::function<bool()>& done, double seconds) {
    return system->runUntil(
        [&] {
          monitor.update();
          return done();
        },
        seconds);
  };
  // Started before tarnwick, because the line awaited from tarnwick below names this process.
  RunningFileManager fileManager(kind, CopyRequest{source.path(), source.folder(), destination},
                                 folder.path() + "/file-manager.log", runUntil);
  if (!fileManager.ready()) return fail(std::string(kind.name) + " did not start: " + fileManager.log());

  // Must be in place before tarnwick starts, in the same folder that XDG_CONFIG_HOME points it to.
  writeSettings(folder.path() + "/config");
  ChildProcess tarnwick({TARNWICK_BINARY}, {"XDG_CONFIG_HOME=" + folder.path() + "/config"});
  // The copy may begin only after this line: a progress window opened earlier could go unnoticed
  // and no notification would follow.
  if (!tarnwick.waitForLine("Watching process " + std::to_string(fileManager.pid()) + " for new windows", kStartSeconds,
                            true))
    return fail("tarnwick does not watch " + std::string(kind.name) + ": " + tarnwick.output(true));

  // Without the slow filesystem the source consists of many small files, and the reason is printed
  // with the output.
  if (source.onSlowFilesystem())
    std::cout << kind.name << " copies " << source.mebibytes() << " MiB from the slow filesystem ("
              << kMebibytesPerSecond << " MiB/s) into " << destination << "\n";
  else
    std::cout << kind.name << " copies many small files (" << source.fallbackReason() << ") into " << destination
              << "\n";
  if (!fileManager.startCopy()) return fail(std::string(kind.name) + " refused the copy: " + fileManager.log());
  if (!runUntil([&] { return fileManager.copyProgress() != nullptr; }, kStartSeconds))
    return fail(std::string(kind.name) + " showed no copy progress: " + fileManager.log());
  // nautilus shows its progress only in a popover its user opens.
  if (!kind.showsProgressUnopened && !fileManager.openProgress())
    return fail("nautilus's operations popover did not open: " + fileManager.log());

  // Neither result is acted on yet, so the picture is taken even when the copy or its last
  // notification did not come, and shows the state it stopped in.
  const bool copied = runUntil([&] { return source.copiedFractionIn(destination) == 1.0; }, kCopySeconds);
  // A progress notification does not end this wait; the latest one the server took must be one
  // that ends a copy.
  const bool ended = runUntil([&] { return monitor.posted() > 0 && monitor.lastEndsACopy(); }, kEndSeconds);
  // dunst draws a notification a moment after it takes it.
  runUntil([] { return false; }, 0.5);
  if (!savePicture(captureWindow(display->root()), screenshot))
    return fail("the screen could not be saved in " + screenshot);
  std::cout << "screenshot of the desktop: " << screenshot << "\n";
  // The copy is judged first, since an unfinished copy also explains a missing end notification.
  if (!copied) return fail(std::string(kind.name) + " did not copy it all: " + fileManager.log());
  if (!ended) return fail("no end of the copy reached the notification server: " + tarnwick.output(true));
  return EXIT_SUCCESS;
}
