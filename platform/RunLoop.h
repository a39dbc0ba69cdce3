#pragma once
// The main run loop: everything the system handles (accessibility notifications, workspace
// notifications, notification clicks, settings actions) arrives here and is handled one at
// a time, each to its end, inside its own release scope. It blocks while nothing is pending.
//
// Timers call their work once, as an item of the loop, when the platform clock has moved on
// by their time; a timer that is not needed any more is cancelled, so an idle application
// arms none and the loop has no reason to wake.
//
// Threads. Reference counts, interned names and every service are main-thread only (debug
// builds check). `perform()` is the one call that may come from another thread: a callback
// that a library makes on its own thread hands plain data (numbers, texts as std::string,
// identifiers) to `perform()` and makes or touches platform objects only inside the work,
// on the main thread. A backend's run loop hands each item it takes to `dispatch()`.

#include <cstdint>
#include <functional>

#include "platform/base/Object.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

// Something that feeds events to the main run loop (an accessibility observer's source). The
// layer keeps whether it is in the run loop, so no backend needs to: what it feeds is
// delivered only while it is.
class RunLoopSource final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::RunLoopSource;
  TypeID typeID() const override { return kTypeID; }

  bool isInRunLoop() const { return inRunLoop_; }

 private:
  friend void CFRunLoopAddSource(RunLoopSource*, const String*);
  friend void CFRunLoopRemoveSource(RunLoopSource*, const String*);
  bool inRunLoop_ = false;
};

inline constexpr const char* kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";

class RunLoopService {
 public:
  virtual ~RunLoopService() = default;
  // Queues work to be handled on the main thread, after what is already pending; callable
  // from any thread.
  virtual void perform(std::function<void()> work) = 0;
  // Calls `work` on the main run loop once `seconds` have passed; the token (never 0)
  // cancels it until then. Main thread only.
  virtual std::uint64_t addTimer(double seconds, std::function<void()> work) = 0;
  // A timer that fired, was cancelled or never existed: nothing happens.
  virtual void cancelTimer(std::uint64_t token) = 0;
  // Handles events until stop() is called.
  virtual void run() = 0;
  virtual void stop() = 0;
};

// Handles one item of the main run loop inside its own release scope, so what the item
// borrows lives to its end. Every backend's run loop calls it for each item, on the main thread.
void dispatch(const std::function<void()>& work);

// There is one mode: a source is in the run loop from its first add to its first remove.
void CFRunLoopAddSource(RunLoopSource* source, const String* mode);
void CFRunLoopRemoveSource(RunLoopSource* source, const String* mode);
// Queues work on the main run loop, from any thread; without one installed the work is dropped.
void performOnMainThread(std::function<void()> work);
// A timer on the main run loop (see RunLoopService::addTimer); 0, and never called, without one.
std::uint64_t CFRunLoopAddTimer(double seconds, std::function<void()> work);
void CFRunLoopCancelTimer(std::uint64_t token);
void CFRunLoopRun();
void CFRunLoopStop();

}  // namespace platform
