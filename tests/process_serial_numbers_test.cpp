// The process manager layer over a backend that knows only process identifiers: serial
// numbers, the constant for the current process and the front-window option are decoded
// before the backend is asked.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/ProcessManager.h"

using namespace platform;

namespace {

constexpr pid_t kRunning = 42;
constexpr pid_t kGone = 43;

// Knows one running process besides the current one and records every request.
class RecordingProcesses final : public ProcessManagerService {
 public:
  // Knows kRunning alone and would deny the current process, so a successful lookup of that one
  // shows that the layer decided it by itself.
  bool hasProcess(pid_t pid) override {
    asked.push_back(pid);
    return pid == kRunning;
  }
  OSStatus bringToFront(pid_t pid, bool frontWindowOnly) override {
    broughtToFront.emplace_back(pid, frontWindowOnly);
    return frontStatus;
  }
  OSStatus makeForeground(pid_t pid) override {
    madeForeground.push_back(pid);
    return noErr;
  }

  std::vector<pid_t> asked;
  std::vector<std::pair<pid_t, bool>> broughtToFront;
  std::vector<pid_t> madeForeground;
  // A test sets this to make the backend refuse, to see what becomes of its status.
  OSStatus frontStatus = noErr;

 private:
  // Installs this object as the process manager's backend for as long as it lives. Declared last,
  // it is set up after the lists it may record into and removed before they go.
  Installed<ProcessManagerService> installation_{*this};
};

// Looks up a process that must exist; a failed lookup is reported with its process identifier.
ProcessSerialNumber processFor(pid_t pid) {
  ProcessSerialNumber psn;
  EXPECT_EQ(GetProcessForPID(pid, &psn), noErr) << pid;
  return psn;
}

TEST(ProcessSerialNumbers, NameTheBackendsProcessesAndTheCurrentOneWithoutAskingAboutIt) {
  RecordingProcesses processes;
  const pid_t self = currentProcessIdentifier();
  ProcessSerialNumber running = processFor(kRunning);
  ProcessSerialNumber current = processFor(self);
  EXPECT_EQ(processes.asked, std::vector<pid_t>{kRunning});
  // Filled with sevens beforehand, so that a failed lookup that writes to its result would show.
  ProcessSerialNumber untouched{7, 7};
  EXPECT_EQ(GetProcessForPID(kGone, &untouched), procNotFound);
  EXPECT_EQ(untouched.lowLongOfPSN, 7u);

  struct Case {
    const char* name;
    ProcessSerialNumber psn;
    std::uint32_t options;
    std::optional<std::pair<pid_t, bool>> brought;  // none: procNotFound without a request
  };
  // Both words count. A process found by lookup needs the high word it was given, and
  // kCurrentProcess means the current process only with a high word of 0. Unknown option bits such
  // as 0x100 are ignored, leaving frontWindowOnly false.
  const Case cases[] = {
      {"running", running, 0, std::pair(kRunning, false)},
      {"front window only", running, kSetFrontProcessFrontWindowOnly, std::pair(kRunning, true)},
      {"unknown options", running, 0x100, std::pair(kRunning, false)},
      {"current by constant", {0, kCurrentProcess}, 0, std::pair(self, false)},
      {"current by lookup", current, kSetFrontProcessFrontWindowOnly, std::pair(self, true)},
      {"low word alone", {0, static_cast<std::uint32_t>(kRunning)}, 0, std::nullopt},
      {"other high word", {running.highLongOfPSN + 1, running.lowLongOfPSN}, 0, std::nullopt},
      {"constant in another high word", {running.highLongOfPSN, kCurrentProcess}, 0, std::nullopt},
      {"gone", {running.highLongOfPSN, static_cast<std::uint32_t>(kGone)}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the list shows only that case's request, or stays empty where the
    // layer must refuse by itself.
    processes.broughtToFront.clear();
    EXPECT_EQ(SetFrontProcessWithOptions(&c.psn, c.options), c.brought ? noErr : procNotFound);
    std::vector<std::pair<pid_t, bool>> expected;
    if (c.brought) expected.push_back(*c.brought);
    EXPECT_EQ(processes.broughtToFront, expected);
  }

  // An error from the backend has to come back to the caller unchanged.
  processes.frontStatus = -606;
  EXPECT_EQ(SetFrontProcess(&running), -606);
}

TEST(ProcessSerialNumbers, OnlyTheCurrentProcessIsMadeAForegroundApplication) {
  RecordingProcesses processes;
  const pid_t self = currentProcessIdentifier();
  ProcessSerialNumber constant{0, kCurrentProcess};
  ProcessSerialNumber current = processFor(self);
  ProcessSerialNumber running = processFor(kRunning);

  // Another process, or a transformation other than the foreground one, is turned down before the
  // backend is asked, so its list stays empty.
  EXPECT_EQ(TransformProcessType(&running, kProcessTransformToForegroundApplication), paramErr);
  EXPECT_EQ(TransformProcessType(&constant, kProcessTransformToForegroundApplication + 1), paramErr);
  EXPECT_TRUE(processes.madeForeground.empty());

  EXPECT_EQ(TransformProcessType(&constant, kProcessTransformToForegroundApplication), noErr);
  EXPECT_EQ(TransformProcessType(&current, kProcessTransformToForegroundApplication), noErr);
  // The constant and the looked-up serial number both lead to the same process identifier.
  EXPECT_EQ(processes.madeForeground, (std::vector<pid_t>{self, self}));
}

}  // namespace
