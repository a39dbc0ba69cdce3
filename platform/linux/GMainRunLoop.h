#pragma once
// The main run loop on GLib's main loop (the default main context, on the main thread):
// queued work, timers and the accessibility bus's messages are handled one item at a time,
// each through platform::dispatch(), inside its own release scope.

#include <functional>

#include "platform/RunLoop.h"

typedef struct _GMainLoop GMainLoop;

namespace platform::lnx {

class GMainRunLoop final : public RunLoopService {
 public:
  GMainRunLoop();
  ~GMainRunLoop() override;
  GMainRunLoop(const GMainRunLoop&) = delete;
  GMainRunLoop& operator=(const GMainRunLoop&) = delete;

  // Safe from any thread: GLib's main context takes sources from every thread.
  void perform(std::function<void()> work) override;
  // The token is GLib's source identifier.
  std::uint64_t addTimer(double seconds, std::function<void()> work) override;
  void cancelTimer(std::uint64_t token) override;
  void run() override;
  void stop() override;

  // Handles items until `done()` holds or `seconds` pass; whether `done()` held. For tests
  // and commands that wait for something that arrives on its own, even outside the loop.
  bool runUntil(const std::function<bool()>& done, double seconds);

 private:
  GMainLoop* loop_;
};

}  // namespace platform::lnx
