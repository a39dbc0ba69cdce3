#pragma once
// The main run loop: everything the system handles (accessibility notifications, workspace
// notifications, notification clicks, settings actions) arrives here and is handled one at
// a time, each to its end, inside its own release scope. It blocks while nothing is pending.

#include <functional>

#include "platform/base/Object.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

// Something that feeds events to a run loop (an accessibility observer's source).
class RunLoopSource : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::RunLoopSource;
  TypeID typeID() const override { return kTypeID; }
};

inline constexpr const char* kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";

class RunLoopService {
 public:
  virtual ~RunLoopService() = default;
  // Events of an added source are delivered by this run loop until the source is removed.
  virtual void addSource(RunLoopSource* source, const String* mode) = 0;
  virtual void removeSource(RunLoopSource* source, const String* mode) = 0;
  // Queues work to be handled on the main thread, after what is already pending.
  virtual void perform(std::function<void()> work) = 0;
  // Handles events until stop() is called.
  virtual void run() = 0;
  virtual void stop() = 0;
};

void CFRunLoopAddSource(RunLoopSource* source, const String* mode);
void CFRunLoopRemoveSource(RunLoopSource* source, const String* mode);
// Queues work on the main run loop; without one installed the work is dropped.
void performOnMainThread(std::function<void()> work);
void CFRunLoopRun();
void CFRunLoopStop();

}  // namespace platform
