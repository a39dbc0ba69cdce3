// A million notifications posted through the bridge as the watcher posts them, each with its
// click context, to a notification centre that keeps no history and never reports one gone:
// own time per post, and the heap in use before and after, which stays flat.

#include <benchmark/benchmark.h>

#include "app/TarnwickAppDelegate.h"
#include "bench/HeapInUse.h"
#include "platform/Notifications.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/SimNotifications.h"

using namespace platform;

namespace {

constexpr std::int64_t kPosts = 1000000;

void BM_postThroughTheBridge(benchmark::State& state) {
  sim::SimNotifications centre;
  centre.setRecording(false);
  TarnwickAppDelegate delegate;
  GrowlApplicationBridge::setGrowlDelegate(&delegate);
  const std::size_t before = heapInUse();
  for (auto _ : state) {
    ReleaseScope scope;
    delegate.nortifyWithGrowlWithName_title_description_clickContext(
        str(kFileCopyProgressNotification), str(kFileCopyProgressNotification), str("42% About a minute"),
        delegate.makeClickContext_dataString(str(kClickActivateProcess), str("com.apple.finder")));
  }
  reportHeap(state, before);
  GrowlApplicationBridge::setGrowlDelegate(nullptr);
  if (centre.postedCount() != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("not every post arrived");
  state.counters["posts"] = static_cast<double>(centre.postedCount());
  state.counters["time/post"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_postThroughTheBridge)->Iterations(kPosts)->Unit(benchmark::kNanosecond);
