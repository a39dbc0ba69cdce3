#pragma once
// What a flood of events took is handed back to the system once the flood ends. A flood's
// messages are read on the bus's own thread and freed on the main thread, and the allocators
// keep what was freed: GLib's slice allocator (before GLib 2.76) for good, the C library's until
// it is asked to trim (see SliceAllocation.h for the first). Quiet times cost nothing: nothing
// runs until a flood comes.

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform::lnx {

class FloodRelease {
 public:
  // Counts what arrives on `connection`.
  explicit FloodRelease(GDBusConnection* connection);
  ~FloodRelease();
  FloodRelease(const FloodRelease&) = delete;
  FloodRelease& operator=(const FloodRelease&) = delete;

 private:
  struct Count {
    std::atomic<std::uint64_t> messages{0};
    std::atomic<bool> watching{false};
    // What had arrived at the last look. Main thread only.
    std::uint64_t looked = 0;
  };
  static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer count);
  static gboolean look(gpointer count);
  static void forget(gpointer count);

  GDBusConnection* connection_;
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
  guint filter_ = 0;
};

}  // namespace platform::lnx
