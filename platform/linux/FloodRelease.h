#pragma once
// What a flood of events took is handed back to the system once the flood ends. A flood's
// messages are read on the bus's own thread and freed on the main thread, and the allocators
// keep what was freed: GLib's slice allocator (before GLib 2.76) for good, the C library's until
// it is asked to trim (see SliceAllocation.h for the first). Quiet times cost nothing: nothing
// runs until a flood comes. The bus's one filter (AtspiEventsIntake.h) counts what arrives.

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform::lnx {

class FloodRelease {
 public:
  // What arrived, counted on the bus's thread and looked at on the main loop.
  struct Count {
    std::atomic<std::uint64_t> messages{0};
    std::atomic<bool> watching{false};
    // What had arrived at the last look. Main thread only.
    std::uint64_t looked = 0;
  };

  // From the bus's thread: a message arrived.
  static void arrived(const std::shared_ptr<Count>& count);

 private:
  static gboolean look(gpointer count);
  static void forget(gpointer count);
};

}  // namespace platform::lnx
