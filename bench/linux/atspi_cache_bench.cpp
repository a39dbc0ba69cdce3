// Walks of whole applications on the headless desktop (run it inside tools/desktop-session),
// each over the same window in the same run: the GTK fixture's window of 300 labels (900,
// about 1,000 elements, in the long form), with a copy window beside it whose label changes,
// thunar showing a folder of 50 files (300 in the long form), and dolphin showing the same
// folder. Two walks of every element (the second in the long form alone): its fields (role,
// title, description, enabled, focused, value, parent, children), and its full description
// as the inspection class gives it. Each walk is made by the platform layer with its cache
// on and off (a process of its own for each, so each starts cold), and by libatspi; the
// platform layer walks three times: cold, again with nothing changed, and after a label
// changed. Prints requests per element and time; requests to the application are counted by
// a monitor on the bus for libatspi, and by the layer itself for the platform layer.

#include <atspi/atspi.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "accessibility/UIElementUtilities.h"
#include "bench/LongForm.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/GHandle.h"
#include "platform/linux/LinuxSystem.h"
#include "tests/linux/support/ChildProcess.h"

using namespace platform;
using tarnwick::testing::ChildProcess;

namespace {

// With their rows and the window's own parts, about 1,000 elements in the long form.
const int kLabels = shortOrLong(300, 900);
const int kFiles = shortOrLong(50, 300);
constexpr const char* kFieldNames[] = {kAXRoleAttribute,    kAXTitleAttribute,   kAXDescriptionAttribute,
                                       kAXEnabledAttribute, kAXFocusedAttribute, kAXValueAttribute,
                                       kAXParentAttribute};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::uint64_t mixed(std::uint64_t hash, const std::string& text, std::string* kept = nullptr) {
  if (kept) *kept += text;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// --- the platform layer's walk, in a process of its own ---

struct Walk {
  std::size_t elements = 0;
  std::uint64_t hash = 14695981039346656037ull;
  std::string* text = nullptr;  // what was read, when it is kept
};

void visit(Element* element, bool describe, Walk* walk) {
  ReleaseScope scope;
  ++walk->elements;
  if (describe) {
    walk->hash = mixed(walk->hash, UIElementUtilities::stringDescriptionOfUIElement(element)->text(), walk->text);
  } else {
    for (const char* name : kFieldNames) {
      Ref<Object> value;
      AXUIElementCopyAttributeValue(element, str(name), value.InitializeInto());
      String* text = value ? UIElementUtilities::descriptionOfValue_beingVerbose(value.get(), false) : nullptr;
      walk->hash = mixed(walk->hash, std::string(name) + "=" + (text ? text->text() : "-") + "\n", walk->text);
    }
  }
  Ref<Object> children;
  if (AXUIElementCopyAttributeValue(element, str(kAXChildrenAttribute), children.InitializeInto()) == kAXErrorSuccess)
    for (const Ref<Object>& child : as<Array>(children.get())->items()) visit(as<Element>(child.get()), describe, walk);
}

int walkInThisProcess(pid_t pid, bool describe) {
  std::string problem;
  auto system = lnx::LinuxSystem::start({"", ""}, &problem);
  if (!system || !system->accessibilityProblem().empty()) return 1;
  Ref<Element> application = AXUIElementCreateApplication(pid);
  for (int round = 1; round <= 3; ++round) {
    if (round == 3) {
      std::printf("changed?\n");
      std::fflush(stdout);
      std::string line;
      if (!std::getline(std::cin, line)) return 1;
    }
    std::uint64_t before = system->requests();
    auto start = std::chrono::steady_clock::now();
    Walk walk;
    // ATSPI_CACHE_BENCH_KEEP=FILE keeps what the first walk read, to compare runs.
    std::string kept;
    const char* keep = std::getenv("ATSPI_CACHE_BENCH_KEEP");
    if (keep && round == 1) walk.text = &kept;
    AXUIElementPrefetchDescendants(application.get(), -1, describe ? PrefetchReach::kDescriptions : PrefetchReach::kAttributes);
    visit(application.get(), describe, &walk);
    double seconds = secondsSince(start);
    if (walk.text) std::ofstream(keep) << kept;
    std::printf("walk %d %zu %llu %.6f %016llx\n", round, walk.elements,
                static_cast<unsigned long long>(system->requests() - before), seconds,
                static_cast<unsigned long long>(walk.hash));
    std::fflush(stdout);
  }
  return 0;
}

// --- libatspi's walk of the same fields ---

std::size_t walkAtspi(AtspiAccessible* element, bool describe) {
  GError* error = nullptr;
  auto clear = [&] { g_clear_error(&error); };
  atspi_accessible_get_role(element, &error), clear();
  g_free(atspi_accessible_get_name(element, &error)), clear();
  g_free(atspi_accessible_get_description(element, &error)), clear();
  if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) g_object_unref(states);
  if (AtspiAccessible* parent = atspi_accessible_get_parent(element, &error)) {
    atspi_accessible_get_role(parent, nullptr);
    g_free(atspi_accessible_get_name(parent, nullptr));
    g_object_unref(parent);
  }
  clear();
  if (AtspiValue* value = atspi_accessible_get_value_iface(element)) {
    atspi_value_get_current_value(value, nullptr);
    atspi_value_get_minimum_value(value, nullptr);
    atspi_value_get_maximum_value(value, nullptr);
    g_object_unref(value);
  } else if (AtspiText* text = atspi_accessible_get_text_iface(element)) {
    g_free(atspi_text_get_text(text, 0, -1, nullptr));
    g_object_unref(text);
  }
  if (describe) {
    if (AtspiComponent* component = atspi_accessible_get_component_iface(element)) {
      g_free(atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr));
      g_object_unref(component);
    }
    if (AtspiAction* action = atspi_accessible_get_action_iface(element)) {
      for (gint i = 0, n = atspi_action_get_n_actions(action, nullptr); i < n; ++i) {
        g_free(atspi_action_get_action_name(action, i, nullptr));
        g_free(atspi_action_get_action_description(action, i, nullptr));
      }
      g_object_unref(action);
    }
  }
  std::size_t count = 1;
  gint children = atspi_accessible_get_child_count(element, &error);
  clear();
  for (gint i = 0; i < children; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, &error);
    clear();
    if (!child) continue;
    count += walkAtspi(child, describe);
    g_object_unref(child);
  }
  return count;
}

AtspiAccessible* applicationOf(pid_t pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  for (gint i = 0, n = atspi_accessible_get_child_count(desktop, nullptr); i < n && !found; ++i) {
    AtspiAccessible* candidate = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (candidate && static_cast<pid_t>(atspi_accessible_get_process_id(candidate, nullptr)) == pid)
      found = candidate;
    else if (candidate)
      g_object_unref(candidate);
  }
  g_object_unref(desktop);
  return found;
}

// Counts the method calls that reach one bus name, as dbus-monitor sees them (into a file, so
// that it never waits for a reader).
class RequestMonitor {
 public:
  explicit RequestMonitor(const std::string& destination)
      : file_(std::filesystem::temp_directory_path() / ("atspi_cache_bench.monitor." + std::to_string(getpid()))) {
    lnx::ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    lnx::VariantHandle address(g_dbus_connection_call_sync(session.get(), "org.a11y.Bus", "/org/a11y/bus",
                                                           "org.a11y.Bus", "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                           G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
    if (!address) return;
    const gchar* text = nullptr;
    g_variant_get(address.get(), "(&s)", &text);
    std::string command = std::string("exec stdbuf -oL dbus-monitor --profile --address '") + text +
                          "' \"type='method_call',destination='" + destination + "'\" > '" + file_.string() + "'";
    monitor_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    working_ = std::filesystem::exists(file_);
  }
  ~RequestMonitor() {
    monitor_.reset();
    std::filesystem::remove(file_);
  }
  bool working() const { return working_; }
  // The count once the monitor has seen everything sent until now.
  std::uint64_t count() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ifstream seen(file_);
    std::uint64_t calls = 0;
    for (std::string line; std::getline(seen, line);)
      if (line.rfind("mc\t", 0) == 0) ++calls;
    return calls;
  }

 private:
  std::filesystem::path file_;
  std::unique_ptr<ChildProcess> monitor_;
  bool working_ = false;
};

// --- the run ---

struct Target {
  std::string name;
  pid_t pid;
  // Changes a label of the window and back, or nothing.
  std::function<void(bool changed)> changeLabel;
};

struct Figures {
  std::size_t elements = 0;
  std::uint64_t requests = 0;
  double seconds = 0;
  unsigned long long hash = 0;
};

void printRow(const char* who, const char* walk, const Figures& figures) {
  double elements = figures.elements ? double(figures.elements) : 1.0;
  std::printf("    %-22s %-16s %5zu elements %7llu requests %6.3f req/element %8.1f ms %6.1f us/element\n", who, walk,
              figures.elements, static_cast<unsigned long long>(figures.requests), double(figures.requests) / elements,
              figures.seconds * 1e3, figures.seconds * 1e6 / elements);
}

bool platformWalks(const char* self, const Target& target, bool describe, bool cacheOn, Figures rounds[3]) {
  ChildProcess walker({self, "--walk", std::to_string(target.pid), describe ? "describe" : "fields"},
                      {cacheOn ? "TARNWICK_ACCESSIBILITY_CACHE=on" : "TARNWICK_ACCESSIBILITY_CACHE=off"});
  if (!walker.waitForLine("changed?", 120)) return false;
  if (target.changeLabel) target.changeLabel(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  walker.send("go");
  walker.waitForExit(120);
  if (target.changeLabel) target.changeLabel(false);
  std::istringstream lines(walker.output());
  for (std::string line; std::getline(lines, line);) {
    int round = 0;
    Figures figures;
    unsigned long long requests = 0;
    if (std::sscanf(line.c_str(), "walk %d %zu %llu %lf %llx", &round, &figures.elements, &requests, &figures.seconds,
                    &figures.hash) == 5 &&
        round >= 1 && round <= 3) {
      figures.requests = requests;
      rounds[round - 1] = figures;
    }
  }
  return rounds[2].elements > 0;
}

void measure(const char* self, const Target& target) {
  AtspiAccessible* application = applicationOf(target.pid);
  if (!application) {
    std::printf("%s: not on the accessibility bus\n", target.name.c_str());
    return;
  }
  RequestMonitor monitor(ATSPI_OBJECT(application)->app->bus_name);
  std::printf("%s%s\n", target.name.c_str(), monitor.working() ? "" : " (the bus refuses a monitor: no counts)");
  // Full descriptions, read one field at a time with the cache off, take most of the run.
  const std::vector<bool> kinds = longForm() ? std::vector<bool>{false, true} : std::vector<bool>{false};
  for (bool describe : kinds) {
    const char* kind = describe ? "full descriptions" : "fields";
    std::printf("  %s\n", kind);
    // libatspi's own cache starts afresh for each walk, so both of its walks start cold.
    Figures atspi;
    std::uint64_t before = monitor.count();
    auto start = std::chrono::steady_clock::now();
    atspi.elements = walkAtspi(application, describe);
    atspi.seconds = secondsSince(start);
    atspi.requests = monitor.count() - before;
    printRow("libatspi", "walk", atspi);
    Figures off[3], on[3];
    if (!platformWalks(self, target, describe, false, off) || !platformWalks(self, target, describe, true, on)) {
      std::printf("    the platform layer's walk failed\n");
      continue;
    }
    const char* names[] = {"first walk", "second walk", "label changed"};
    for (int round = 0; round < 3; ++round) printRow("platform, cache off", names[round], off[round]);
    for (int round = 0; round < 3; ++round) printRow("platform, cache on", names[round], on[round]);
    bool same = true;
    for (int round = 0; round < 3; ++round) same = same && on[round].hash == off[round].hash;
    std::printf("    output with the cache on and off: %s; first walk %.1fx libatspi's speed\n",
                same ? "identical" : "DIFFERENT", atspi.seconds / (on[0].seconds > 0 ? on[0].seconds : 1));
  }
  g_object_unref(application);
}

// The number of elements libatspi finds below the application: stable once it has loaded.
bool settled(pid_t pid, std::size_t least) {
  std::size_t last = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    AtspiAccessible* application = applicationOf(pid);
    std::size_t count = application ? walkAtspi(application, false) : 0;
    if (application) g_object_unref(application);
    if (count >= least && (count == last || attempt >= 20)) return true;
    last = count;
  }
  return false;
}

// Thunar opens in its details view (a row per file, a cell per column), as a thunar set up so
// shows it.
void preferThunarsDetailsView() {
  const char* home = std::getenv("XDG_CONFIG_HOME");
  if (!home) return;
  std::filesystem::path folder = std::filesystem::path(home) / "xfce4/xfconf/xfce-perchannel-xml";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "thunar.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<channel name=\"thunar\" version=\"1.0\">\n"
         "  <property name=\"last-view\" type=\"string\" value=\"ThunarDetailsView\"/>\n"
         "</channel>\n";
}

// The program's path on PATH; empty when it is not installed.
std::string pathOf(const char* program) {
  std::string command = std::string("command -v ") + program + " 2>/dev/null";
  std::string path;
  if (FILE* found = popen(command.c_str(), "r")) {
    char line[4096];
    if (std::fgets(line, sizeof line, found)) path = line;
    pclose(found);
  }
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--walk")
    return walkInThisProcess(std::atoi(argv[2]), std::string(argv[3]) == "describe");
  std::string problem;
  {
    auto probe = lnx::LinuxSystem::start({"", ""}, &problem);
    if (!probe || !probe->accessibilityProblem().empty()) {
      std::fprintf(stderr, "atspi_cache_bench: %s%s (run it inside tools/desktop-session)\n", problem.c_str(),
                   probe ? probe->accessibilityProblem().c_str() : "");
      return 1;
    }
  }
  atspi_init();
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("atspi_cache_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kFiles; ++i) std::ofstream(folder / ("file " + std::to_string(i) + ".txt")) << i << "\n";

  ChildProcess fixture({TARNWICK_GTK_FIXTURE, "big w \"Big\" " + std::to_string(kLabels), "copy c \"Copy\""});
  if (!fixture.waitForLine("ready", 10) || !settled(fixture.pid(), kLabels)) return 1;
  measure(argv[0], {"GTK 3 fixture: a window of " + std::to_string(kLabels) + " labels and a copy window", fixture.pid(),
                    [&](bool changed) {
                      fixture.send(changed ? "label c 1 \"Copying 4 items to \\\"Backup\\\"\""
                                           : "label c 1 \"Copying 3 items to \\\"Backup\\\"\"");
                      fixture.waitForLine("ok", 5);
                    }});
  preferThunarsDetailsView();
  for (const char* program : {"thunar", "dolphin"}) {
    std::string path = pathOf(program);
    if (path.empty()) {
      std::printf("%s: not installed\n", program);
      continue;
    }
    ChildProcess manager({path, folder.string()}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    if (!settled(manager.pid(), 100)) {
      std::printf("%s: its window did not settle\n", program);
      continue;
    }
    measure(argv[0], {std::string(program) + " showing a folder of " + std::to_string(kFiles) + " files", manager.pid(),
                      nullptr});
    manager.kill();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
