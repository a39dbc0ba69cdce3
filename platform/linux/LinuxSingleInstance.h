#pragma once
// One Tarnwick per session: the first to start owns the name org.tarnwick.Tarnwick on the
// session bus and answers its "Reopen" method; a later start asks that one to re-open (it
// shows its settings window, as a second launch does on a desktop with a Dock) and ends.
// The answer comes from a thread of its own, so that a later start is answered at once also
// while the main run loop waits (for an application that does not answer).

#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/RunLoop.h"

namespace platform::lnx {

class LinuxSingleInstance {
 public:
  // `reopen` runs on `runLoop` for every later start.
  LinuxSingleInstance(GDBusConnection* session, RunLoopService& runLoop, std::function<void()> reopen);
  ~LinuxSingleInstance();
  LinuxSingleInstance(const LinuxSingleInstance&) = delete;
  LinuxSingleInstance& operator=(const LinuxSingleInstance&) = delete;

  enum class Claim { First, ReopenedRunning, Failed };
  // Makes this the session's one Tarnwick, or asks the one that is to re-open. Failed (with
  // `problem` set) when the bus answers neither way.
  Claim claim(std::string* problem);

 private:
  // Exports the method, answered on the answering thread; false with `problem` set.
  bool answer(std::string* problem);
  void stopAnswering();

  GDBusConnection* session_;
  RunLoopService& runLoop_;
  std::function<void()> reopen_;
  GMainContext* context_ = nullptr;
  std::atomic<bool> stopping_ = false;
  std::thread answering_;
  guint registration_ = 0;
};

}  // namespace platform::lnx
