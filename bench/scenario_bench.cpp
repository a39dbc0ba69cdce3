// Long copies played with the whole application: status changes of one copy window a tenth
// of a second apart, in simulated time; 10,000 of them, and a million as in a very long run
// of the tool; and reading the shorter scenario alone.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bench/CpuTime.h"
#include "bench/HeapInUse.h"
#include "tools/Player.h"
#include "tools/Scenario.h"
#include "tools/SettingsWindow.h"
#include "tools/TempFolder.h"

namespace {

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

std::string longCopy(int statusChanges) {
  std::string text =
      "0 open copy lines \"Copying 1 item to \xE2\x80\x9C"
      "Backup\xE2\x80\x9D\" \"Preparing\" progress 0\n";
  for (int i = 1; i <= statusChanges; ++i) {
    std::string time = std::to_string(i / 10) + "." + std::to_string(i % 10);
    text += time + " status copy \"" + std::to_string(i) + " MB of 10 GB\"\n";
  }
  return text + std::to_string(statusChanges / 10 + 1) + " close copy\n";
}

void BM_readLongCopy(benchmark::State& state) {
  constexpr int kStatusChanges = 10000;
  const std::string text = longCopy(kStatusChanges);
  for (auto _ : state) benchmark::DoNotOptimize(tool::readScenario(text, "long-copy.scenario", controls()));
  state.counters["time/step"] = benchmark::Counter(double(kStatusChanges + 2) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_readLongCopy)->Unit(benchmark::kMillisecond);

// What one run of the tool did, and what it cost.
struct Run {
  bool played = false;
  double readSeconds = 0, playSeconds = 0;  // own CPU time
  std::size_t happenings = 0, notifications = 0, transcriptBytes = 0;
  std::size_t heapBefore = 0, heapRead = 0, heapMost = 0;  // heap in use: at the start, after reading, at most
};

// Reads and plays the scenario as tarnwick-sim does, formatting every line.
Run readAndPlay(const std::string& text) {
  Run run;
  TempFolder home;
  run.heapBefore = heapInUse();
  double start = cpuSeconds();
  tool::ScenarioRead read = tool::readScenario(text, "long-copy.scenario", controls());
  run.heapRead = run.heapMost = heapInUse();
  double readEnd = cpuSeconds();
  if (!read.scenario) return run;
  tool::PlayOptions options;
  options.settingsHome = home.path();
  options.resourcesPath = resources();
  std::string line;
  int status = tool::play(*read.scenario, options, [&](const tool::Happening& happening) {
    line.clear();
    tool::appendReadableLine(happening, line);
    run.transcriptBytes += line.size() + 1;
    run.notifications += happening.event == tool::Event::Notification;
    if (++run.happenings % 4096 == 0) run.heapMost = std::max(run.heapMost, heapInUse());
  });
  run.heapMost = std::max(run.heapMost, heapInUse());
  run.readSeconds = readEnd - start;
  run.playSeconds = cpuSeconds() - readEnd;
  run.played = status == 0;
  return run;
}

// Each run in a process of its own, as each run of the tool is: the application registers
// its default settings once per process, so a second play in one process would go without
// them (no copy-window title, no interval) and post nothing.
Run readAndPlayInAChild(const std::string& text) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    Run run = readAndPlay(text);
    ssize_t written = write(pipeEnds[1], &run, sizeof run);
    _exit(written == ssize_t(sizeof run) ? 0 : 1);
  }
  close(pipeEnds[1]);
  Run run;
  bool reported = child > 0 && read(pipeEnds[0], &run, sizeof run) == ssize_t(sizeof run);
  close(pipeEnds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return reported ? run : Run{};
}

void BM_playLongCopy(benchmark::State& state) {
  const int statusChanges = static_cast<int>(state.range(0));
  const std::string text = longCopy(statusChanges);
  Run run;
  std::size_t firstNotifications = 0;
  for (auto _ : state) {
    run = readAndPlayInAChild(text);
    state.SetIterationTime(run.readSeconds + run.playSeconds);
    if (!firstNotifications) firstNotifications = run.notifications;
    // Every run plays the whole copy: it starts, reports progress and the end.
    if (!run.played || run.notifications < 2 || run.notifications != firstNotifications) {
      state.SkipWithError("a run did not post what the copy posts");
      return;
    }
  }
  constexpr double kMB = 1024.0 * 1024.0;
  state.counters["status_changes"] = statusChanges;
  state.counters["happenings"] = double(run.happenings);
  state.counters["notifications"] = double(run.notifications);
  state.counters["transcript_MB"] = double(run.transcriptBytes) / kMB;
  state.counters["read_s"] = run.readSeconds;
  state.counters["play_s"] = run.playSeconds;
  state.counters["time/status_change"] = (run.readSeconds + run.playSeconds) / statusChanges;
  state.counters["heap_scenario_MB"] = double(run.heapRead - run.heapBefore) / kMB;
  state.counters["heap_most_MB"] = double(run.heapMost - run.heapBefore) / kMB;
}
BENCHMARK(BM_playLongCopy)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_playLongCopy)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
