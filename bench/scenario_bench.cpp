// A long copy played with the whole application: 10,000 status changes of one copy window,
// a tenth of a second apart, in simulated time; and reading that scenario alone.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include "tools/TempFolder.h"
#include "tools/Player.h"
#include "tools/Scenario.h"
#include "tools/SettingsWindow.h"

namespace {

constexpr int kStatusChanges = 10000;

const std::string& resources() {
  static const std::string path = (std::filesystem::path(__FILE__).parent_path().parent_path() / "resources").string();
  return path;
}

const std::vector<platform::UserInterfaceObject>& controls() {
  static const std::vector<platform::UserInterfaceObject> objects = [] {
    std::string error;
    std::optional<platform::UserInterfaceDescription> window = tool::readSettingsWindow(resources(), error);
    return window ? window->objects : std::vector<platform::UserInterfaceObject>{};
  }();
  return objects;
}

std::string longCopy() {
  std::string text =
      "0 open copy lines \"Copying 1 item to \xE2\x80\x9C"
      "Backup\xE2\x80\x9D\" \"Preparing\" progress 0\n";
  for (int i = 1; i <= kStatusChanges; ++i) {
    std::string time = std::to_string(i / 10) + "." + std::to_string(i % 10);
    text += time + " status copy \"" + std::to_string(i) + " MB of 10 GB\"\n";
  }
  return text + std::to_string(kStatusChanges / 10 + 1) + " close copy\n";
}

void BM_readLongCopy(benchmark::State& state) {
  const std::string text = longCopy();
  for (auto _ : state) benchmark::DoNotOptimize(tool::readScenario(text, "long-copy.scenario", controls()));
  state.counters["time/step"] = benchmark::Counter(double(kStatusChanges + 2) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_readLongCopy)->Unit(benchmark::kMillisecond);

// One play only: the application registers its default settings once per process.
void BM_playLongCopy(benchmark::State& state) {
  tool::ScenarioRead read = tool::readScenario(longCopy(), "long-copy.scenario", controls());
  if (!read.scenario) {
    state.SkipWithError(read.errors.empty() ? "no scenario" : read.errors.front().c_str());
    return;
  }
  TempFolder home;
  std::size_t happenings = 0, notifications = 0, printed = 0;
  for (auto _ : state) {
    tool::PlayOptions options;
    options.settingsHome = home.path();
    options.resourcesPath = resources();
    int status = tool::play(*read.scenario, options, [&](const tool::Happening& happening) {
      ++happenings;
      notifications += happening.event == tool::Event::Notification;
      printed += tool::readableLine(happening).size() + 1;
    });
    if (status != 0) state.SkipWithError("the application did not start");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["status_changes"] = kStatusChanges;
  state.counters["happenings"] = double(happenings);
  state.counters["notifications"] = double(notifications);
  state.counters["transcript_bytes"] = double(printed);
  state.counters["time/status_change"] =
      benchmark::Counter(kStatusChanges, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_playLongCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
