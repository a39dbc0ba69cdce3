#pragma once
// One Tarnwick per session: the first to start owns the name org.tarnwick.Tarnwick on the
// session bus and answers its "Reopen" method; a later start asks that one to re-open (it
// shows its settings window, as a second launch does on a desktop with a Dock) and ends.

#include <functional>
#include <memory>

#include "platform/linux/DBusObject.h"

namespace platform::lnx {

class LinuxSingleInstance {
 public:
  // `reopen` runs on the main run loop for every later start.
  LinuxSingleInstance(GDBusConnection* session, std::function<void()> reopen)
      : session_(session), reopen_(std::move(reopen)) {}

  enum class Claim { First, ReopenedRunning, Failed };
  // Makes this the session's one Tarnwick, or asks the one that is to re-open. Failed (with
  // `problem` set) when the bus answers neither way.
  Claim claim(std::string* problem);

 private:
  GDBusConnection* session_;
  std::function<void()> reopen_;
  std::unique_ptr<DBusObject> object_;
};

}  // namespace platform::lnx
