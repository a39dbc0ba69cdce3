#pragma once
// Whether the applications one wait is for still run. A request's answer is waited for on a
// context of the wait's own, and the main loop waits meanwhile; so that a stopped application
// (SIGSTOP, a debugger, a job stopped in its terminal) holds it up for a tenth of a second, not
// its timeout, each application that leaves a request unanswered for kAskAfterMs is looked up:
// its process (asked of the bus once) and that process's state. A stopped one is marked hung and
// its requests of this wait are cancelled. One that runs keeps its request's whole timeout, busy
// or not: GTK 3 applications answer the bus from their main loop, so an application that is
// only slow cannot be told from one whose main loop is stuck. An answer within kAskAfterMs
// costs nothing.

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <string>

#include "platform/linux/AtspiBus.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

class AtspiLiveness {
 public:
  static constexpr int kAskAfterMs = 100;

  // For a wait on `context`, the thread's default while the wait's requests are sent.
  AtspiLiveness(AtspiBus& bus, GMainContext* context);
  ~AtspiLiveness();
  AtspiLiveness(const AtspiLiveness&) = delete;
  AtspiLiveness& operator=(const AtspiLiveness&) = delete;

  // A request to `busName` is sent now: what cancels it (borrowed).
  GCancellable* sent(const std::string& busName);
  // Told of each of its answers, an error or not.
  void answered(const std::string& busName);

 private:
  using Clock = std::chrono::steady_clock;
  struct Waited {
    ObjectHandle<GCancellable> requests{g_cancellable_new()};
    int unanswered = 0;
    Clock::time_point lastHeard;
    bool askingItsProcess = false;
  };
  struct ProcessAsked;
  void check();
  void checkProcess(const std::string& busName, Waited& waited);
  void askProcess(const std::string& busName, Waited& waited);

  AtspiBus& bus_;
  GMainContext* context_;
  std::map<std::string, Waited, std::less<>> waited_;
  GSource* tick_;
  ObjectHandle<GCancellable> asks_{g_cancellable_new()};
  int asksInFlight_ = 0;
};

}  // namespace platform::lnx
