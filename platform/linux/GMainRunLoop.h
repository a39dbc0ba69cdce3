#pragma once
// The main run loop on GLib's main loop (the default main context, on the main thread):
// queued work, timers and the accessibility bus's messages are handled one item at a time,
// each through dispatch(), inside its own release scope.

#include <functional>
#include <mutex>
#include <set>

#include "platform/RunLoop.h"

typedef struct _GMainLoop GMainLoop;

namespace platform::lnx {

class GMainRunLoop final : public RunLoopService {
 public:
  GMainRunLoop();
  ~GMainRunLoop() override;
  GMainRunLoop(const GMainRunLoop&) = delete;
  GMainRunLoop& operator=(const GMainRunLoop&) = delete;

  // Handles one item of the loop: every item, whoever queued it, goes through here.
  static void dispatch(const std::function<void()>& work);

  void addSource(RunLoopSource* source, const String* mode) override;
  void removeSource(RunLoopSource* source, const String* mode) override;
  bool hasSource(const RunLoopSource* source) const;
  // Safe from any thread: GLib's main context takes sources from every thread.
  void perform(std::function<void()> work) override;
  void run() override;
  void stop() override;

  // Runs `work` on the main loop `seconds` from now.
  void after(double seconds, std::function<void()> work);
  // Handles items until `done()` holds or `seconds` pass; whether `done()` held. For tests
  // and commands that wait for something that arrives on its own, even outside the loop.
  bool runUntil(const std::function<bool()>& done, double seconds);

 private:
  GMainLoop* loop_;
  mutable std::mutex mutex_;
  std::set<const RunLoopSource*> sources_;
};

}  // namespace platform::lnx
