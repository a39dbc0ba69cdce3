#include "platform/linux/FloodRelease.h"

#include <malloc.h>

namespace platform::lnx {

namespace {
// Messages within a second that make a flood; fewer mean it has ended.
constexpr std::uint64_t kFloodMessages = 4096;
}  // namespace

void FloodRelease::arrived(const std::shared_ptr<Count>& count) {
  // Looked at once a second on the main loop, from a flood's start to its end.
  if (count->messages.fetch_add(1, std::memory_order_relaxed) % kFloodMessages == kFloodMessages - 1 &&
      !count->watching.exchange(true))
    g_timeout_add_seconds_full(G_PRIORITY_LOW, 1, look, new std::shared_ptr<Count>(count), forget);
}

void FloodRelease::forget(gpointer count) { delete static_cast<std::shared_ptr<Count>*>(count); }

gboolean FloodRelease::look(gpointer data) {
  Count& count = **static_cast<std::shared_ptr<Count>*>(data);
  std::uint64_t arrived = count.messages.load(std::memory_order_relaxed);
  std::uint64_t since = arrived - count.looked;
  count.looked = arrived;
  if (since >= kFloodMessages) return G_SOURCE_CONTINUE;
  count.watching = false;
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

}  // namespace platform::lnx
