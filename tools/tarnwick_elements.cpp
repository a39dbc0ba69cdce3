// tarnwick-inspect: shows the elements of running applications through the platform layer,
// on the real desktop (the Linux backend) or over a simulated tree (--sim TREEFILE).

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "platform/base/CommandLine.h"
#include "platform/base/RegularFile.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/ResourcesFolder.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"
#include "tools/ProfileCheck.h"
#include "tools/Transcript.h"
#ifdef TARNWICK_LINUX
#include "platform/linux/LinuxSystem.h"
#endif

using namespace platform;
using tool::jsonString;

namespace {

// Turns a command line into one query about an application's elements and prints the answer as
// plain lines or JSON objects. main collects the options and command words, then builds a Backend
// of callbacks over either the desktop or a simulated tree. From there both go through
// runWithStats into run, which picks the command and finds the application. Tree listing and
// watching share walkTree, which hands each step to a visitor. Element reads return autoreleased
// objects, so a ReleaseScope must surround them. The exit status travels back up, and runWithStats
// adds the usage line when it equals this constant.
constexpr int kUsage = platform::kBadUsageStatus;

constexpr const char* kUsageLine =
    "usage: tarnwick-inspect [--json] [--stats] [--sim TREEFILE] apps | tree APP [--depth N] | describe APP PATH | "
    "at X Y | watch APP [--seconds N] | profile FILE [APP]\n";

// What --help adds after the usage line.
constexpr const char* kDescription =
    "Shows the elements of running applications through the accessibility interface, on the\n"
    "desktop or over a simulated application built from a tree file.\n"
    "\n"
    "  apps                     the applications: pid, identifier, name\n"
    "  tree APP [--depth N]     the element tree, one element a line, N levels down (100 unless\n"
    "                           given), at most 100000 elements; an element met again is\n"
    "                           marked \"\u2026 (cycle)\" and not entered, and a line\n"
    "                           \"\u2026 (stopped at depth N)\" stands for what lies deeper\n"
    "  describe APP PATH        the full description of one element (PATH: child indices, \"0.2\")\n"
    "  at X Y                   the element under a screen point, with its lineage\n"
    "  watch APP [--seconds N]  notifications as they arrive (until interrupted or N seconds)\n"
    "  profile FILE [APP]       checks the file manager profile FILE against the copy window APP\n"
    "                           (unless given, the profile's first application) shows now\n"
    "APP is a process identifier or an application identifier (\"thunar\").\n"
    "\n"
    "  --json           one JSON object per line\n"
    "  --stats          the remote requests made and their time, on standard error\n"
    "  --sim TREEFILE   a simulated application from TREEFILE instead of the desktop\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Example:\n"
    "  tarnwick-inspect tree thunar --depth 2\n";

// The words keep the command and its operands in order, including --depth and --seconds with their
// numbers, which run checks by position. An empty simTree selects the desktop.
struct Options {
  bool json = false;
  bool stats = false;
  std::string simTree;
  std::vector<std::string> words;
};

// Where requests go and what they cost: the real desktop or the simulated one.
struct Backend {
  // The callbacks capture their owner by reference, so a Backend must not outlive the desktop or
  // system it was built over.
  std::function<std::vector<pid_t>()> applications;
  std::function<std::uint64_t()> requests;
  std::function<double()> seconds;
  // Takes a condition for stopping early and a limit in seconds. The simulated backend ignores the
  // condition.
  std::function<bool(const std::function<bool()>&, double)> runFor;
};

// Gives an empty string both for a null value and for one without a description, so callers can
// join the result without checking.
std::string text(const Object* value) {
  if (!value) return "";
  String* described = descriptionOfValue(value, false);
  return described ? described->text() : "";
}

// Role, title and children, which every element lists, are read without asking for the list:
// on the desktop that costs a request an element.
Object* valueEveryElementHas(Element* element, const char* name) {
  Ref<Object> value;
  if (AXUIElementCopyAttributeValue(element, str(name), value.InitializeInto()) != kAXErrorSuccess) return nullptr;
  return autorelease(std::move(value));
}

// A failed read and an empty attribute look the same here: both give "".
std::string attributeText(Element* element, const char* name) { return text(valueEveryElementHas(element, name)); }

// "AXButton "Stop"" or with a value: "AXStaticText "" value="Preparing…"".
std::string lineOf(Element* element) {
  // Role and title are printed even when empty, while the value part appears only if the element
  // has a value. An empty value therefore shows as value="" and a missing one as nothing.
  std::string line =
      attributeText(element, kAXRoleAttribute) + " \"" + attributeText(element, kAXTitleAttribute) + "\"";
  if (Object* value = UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXValueAttribute), element))
    line += " value=\"" + text(value) + "\"";
  return line;
}

// Keys are quoted here but values are pasted in as they stand, so each caller must pass finished
// JSON: jsonString for text, std::to_string for numbers. A pid of 42 gives
// {"kind":"application","pid":42,...}. The plain text is ignored in JSON mode, and kind and fields
// are ignored otherwise.
void print(const Options& options, const std::string& kind,
           const std::vector<std::pair<std::string, std::string>>& fields, const std::string& plain) {
  if (!options.json) {
    std::printf("%s\n", plain.c_str());
    return;
  }
  std::string object = "{\"kind\":" + jsonString(kind);
  for (const auto& [key, value] : fields) object += "," + jsonString(key) + ":" + value;
  std::printf("%s}\n", object.c_str());
}

// Tries the name as a process identifier, then as an application identifier, then as a displayed
// name, and returns null if none fits. The first match wins when several applications share an
// identifier or name.
Ref<Element> applicationNamed(const Backend& backend, const std::string& name) {
  char* end = nullptr;
  long pid = std::strtol(name.c_str(), &end, 10);
  // The whole word must be a positive number. "42" is taken as a pid, while "42x", "0" and an
  // empty word go on to the lookups by name.
  if (end && *end == '\0' && pid > 0) return AXUIElementCreateApplication(static_cast<pid_t>(pid));
  std::vector<RunningApplication> running = runningApplicationsWithBundleIdentifier(String::create(name).get());
  if (!running.empty()) return AXUIElementCreateApplication(running.front().processIdentifier);
  for (pid_t candidate : backend.applications()) {
    std::optional<RunningApplication> application = runningApplicationWithProcessIdentifier(candidate);
    if (application && application->localizedName && application->localizedName->text() == name)
      return AXUIElementCreateApplication(candidate);
  }
  return nullptr;
}

// Null means that there is no list to go through, and callers treat it as an element without
// children.
Array* childrenOf(Element* element) { return as<Array>(valueEveryElementHas(element, kAXChildrenAttribute)); }

// How far `tree` and `watch` go below the application: far past any real application's tree,
// well short of one that never ends.
constexpr int kDefaultDepth = 100;
// Counts entered elements only; cycle marks and depth notes do not use it up.
constexpr std::size_t kMostElements = 100000;

// What the walk met instead of an element's children.
enum class Cut { kNone, kCycle, kDepth, kElements };

// The path joins child indices with dots and is empty for the root. For kDepth the element and
// path are those of the parent whose children were left out, with depth one greater so that the
// note is indented like a child. The element pointer is not owned: walkTree's held list keeps it
// alive during the walk.
struct Step {
  Element* element;
  std::string path;
  int depth;
  Cut cut;
};

// Each element below `root`, an element before its children, at most `maximum` levels down
// and kMostElements in all, without recursion; an element met again (a tree that points back
// up) is handed over with kCycle and not entered. Handles are held until the walk ends, so
// identities stay unique meanwhile.
void walkTree(Element* root, int maximum, const std::function<void(const Step&)>& visit) {
  std::vector<Ref<Element>> held{Ref<Element>::retain(root)};
  std::unordered_set<const Element*> seen{root};
  // Used as a stack: the step pushed last is visited next, which puts an element's descendants
  // before its next sibling.
  std::vector<Step> pending{{root, "", 0, Cut::kNone}};
  for (std::size_t visited = 0; !pending.empty();) {
    Step step = std::move(pending.back());
    pending.pop_back();
    // Only uncut steps are counted, because the first test short-circuits. Element 100001 is thus
    // turned into the kElements note, and the walk ends after that single visit.
    if (step.cut == Cut::kNone && ++visited > kMostElements) step.cut = Cut::kElements;
    visit(step);
    if (step.cut != Cut::kNone) {
      if (step.cut == Cut::kElements) return;
      continue;
    }
    // With a maximum of 0 only the root is shown, followed by the depth note if it has children.
    if (step.depth >= maximum) {
      std::int64_t count = 0;
      // Asks for the number of children rather than the children themselves, since the note needs
      // only to know that there are some. A result of zero means success, hence the negation.
      if (!AXUIElementGetAttributeValueCount(step.element, str(kAXChildrenAttribute), &count) && count > 0)
        pending.push_back({step.element, step.path, step.depth + 1, Cut::kDepth});
      continue;
    }
    // Releases the children list at the end of each turn instead of letting lists pile up over the
    // whole walk. Children that are still needed are retained in held before that.
    ReleaseScope scope;
    Array* children = childrenOf(step.element);
    if (!children) continue;
    // Pushes from last to first so that the stack gives them back in order: three children are
    // pushed as 2, 1, 0 and visited as 0, 1, 2. Testing before decrementing keeps the unsigned
    // index from wrapping on an empty list.
    for (std::size_t i = children->count(); i-- > 0;) {
      auto* child = as<Element>(children->at(i));
      if (!child) continue;
      // The index is the position in the full list, entries skipped above included, so
      // elementAtPath can follow the printed path. Child 2 of the element at "0" becomes "0.2",
      // and child 2 of the root is just "2".
      std::string path = step.path.empty() ? std::to_string(i) : step.path + "." + std::to_string(i);
      // An element counts as met once it is queued, not when it is visited, so no element is
      // queued twice for entering.
      bool again = !seen.insert(child).second;
      if (!again) held.push_back(Ref<Element>::retain(child));
      pending.push_back({child, std::move(path), step.depth + 1, again ? Cut::kCycle : Cut::kNone});
    }
  }
}

// "… (cycle)" after an element met before; a line of its own where the walk stopped.
void printStep(const Options& options, const Step& step, int maximum) {
  // Attribute texts read for this line are released before the next step, which keeps a long
  // listing from holding them all.
  ReleaseScope scope;
  std::string line(static_cast<std::size_t>(step.depth) * 2, ' ');
  // Made for JSON only: the path of an element deep down is long.
  std::vector<std::pair<std::string, std::string>> fields;
  if (options.json) fields = {{"path", jsonString(step.path)}, {"depth", std::to_string(step.depth)}};
  // These two cuts print a note in place of an element and return before any attribute is read.
  if (step.cut == Cut::kDepth || step.cut == Cut::kElements) {
    std::string note = step.cut == Cut::kDepth ? "stopped at depth " + std::to_string(maximum)
                                               : "stopped after " + std::to_string(kMostElements) + " elements";
    if (options.json) fields.emplace_back("note", jsonString(note));
    print(options, "note", fields, line + "\u2026 (" + note + ")");
    return;
  }
  // Each form reads only what it prints: JSON has no values.
  if (options.json)
    fields.insert(fields.end(), {{"role", jsonString(attributeText(step.element, kAXRoleAttribute))},
                                 {"title", jsonString(attributeText(step.element, kAXTitleAttribute))}});
  else
    line += lineOf(step.element);
  // The element itself is still printed in full, with the mark added to its line or as a "note"
  // field.
  if (step.cut == Cut::kCycle) {
    if (options.json) fields.emplace_back("note", jsonString("cycle"));
    line += " \u2026 (cycle)";
  }
  print(options, "element", fields, line);
}

// Follows the indices one level at a time, so "0.2" is the third child of the first child. An
// empty path gives the root. A component that is not a number, or an element without a children
// list, ends the loop with null. The result is not retained, so the caller's ReleaseScope must
// still be open while it is used.
Element* elementAtPath(Element* root, const std::string& path) {
  Element* current = root;
  std::stringstream steps(path);
  for (std::string step; current && std::getline(steps, step, '.');) {
    Array* children = childrenOf(current);
    char* end = nullptr;
    unsigned long index = std::strtoul(step.c_str(), &end, 10);
    current = children && end && *end == '\0' ? as<Element>(children->at(index)) : nullptr;
  }
  return current;
}

int apps(const Options& options, const Backend& backend) {
  for (pid_t pid : backend.applications()) {
    std::optional<RunningApplication> application = runningApplicationWithProcessIdentifier(pid);
    // A listed process that the lookup does not know is left out. One that lacks an identifier or
    // a name is still listed, with that part empty.
    if (!application) continue;
    std::string identifier = application->bundleIdentifier ? application->bundleIdentifier->text() : "";
    std::string name = application->localizedName ? application->localizedName->text() : "";
    print(options, "application",
          {{"pid", std::to_string(pid)}, {"identifier", jsonString(identifier)}, {"name", jsonString(name)}},
          std::to_string(pid) + "  " + identifier + "  " + name);
  }
  return 0;
}

void watchCallback(Observer* observer, Element* element, String* notification, void* refcon);

// The observer is registered without a refcon, so the callback finds the output options here.
// watch sets this before the first subscription, and the options must outlive the run.
const Options* watchOptions = nullptr;
// Whether the application's element is told its elements' values: then they are not watched
// one by one too.
bool valuesOfTheApplication = false;

// Subscribes to what a watcher of the window wants: its destruction and every value in it.
void watchWindow(Observer* observer, Element* window) {
  AXObserverAddNotification(observer, window, str(kAXUIElementDestroyedNotification), nullptr);
  if (valuesOfTheApplication) return;
  // Covers only the elements present now. Those cut as cycles are skipped because they had their
  // turn at the first meeting.
  walkTree(window, kDefaultDepth, [&](const Step& step) {
    ReleaseScope scope;
    if (step.cut == Cut::kNone &&
        UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXValueAttribute), step.element))
      AXObserverAddNotification(observer, step.element, str(kAXValueChangedNotification), nullptr);
  });
}


// The states the interface has attributes for that hold now: "AXEnabled AXSelected".
std::string statesOf(Element* element) {
  // An attribute that is missing and one that is false are both left out, so an empty result does
  // not tell them apart.
  std::string states;
  for (const char* name : {kAXEnabledAttribute, kAXFocusedAttribute, kAXSelectedAttribute, kAXExpandedAttribute}) {
    ReleaseScope scope;
    const Number* on = asNumber(UIElementUtilities::valueOfAttribute_ofUIElement(str(name), element));
    if (on && on->boolValue()) states += (states.empty() ? "" : " ") + std::string(name);
  }
  return states;
}

// Prints the element as it is when the notification is handled, by reading its attributes afresh.
// In JSON the "element" field holds the whole readable line as one string.
void watchCallback(Observer* observer, Element* element, String* notification, void*) {
  std::string line = lineOf(element), states = statesOf(element);
  print(*watchOptions, "notification",
        {{"notification", jsonString(notification->text())},
         {"element", jsonString(line)},
         {"states", jsonString(states)}},
        notification->text() + "  " + line + (states.empty() ? "" : "  [" + states + "]"));
  // A window that appears during the watch was not among those subscribed at the start, so it gets
  // its own subscriptions here.
  if (notification->text() == kAXWindowCreatedNotification) watchWindow(observer, element);
  // Output to a pipe or file is normally held in a buffer, and a watch usually ends by
  // interruption, so each line is written out at once.
  std::fflush(stdout);
}

// Subscribes to the application first, then to its existing windows, and finally runs the loop
// that delivers notifications. Failing to create the observer gives status 1; the results of most
// single subscriptions are ignored.
int watch(const Options& options, const Backend& backend, Element* application, double seconds) {
  pid_t pid = 0;
  Ref<Observer> observer;
  // Both calls return zero on success. The pid must come first because the observer is made for
  // that process.
  if (AXUIElementGetPid(application, &pid) || AXObserverCreate(pid, watchCallback, observer.InitializeInto())) {
    std::fprintf(stderr, "tarnwick-inspect: cannot observe the application\n");
    return 1;
  }
  watchOptions = &options;
  AXObserverAddNotification(observer.get(), application, str(kAXWindowCreatedNotification), nullptr);
  // Must come before the windows are subscribed: watchWindow reads valuesOfTheApplication to
  // decide whether it has to walk the tree and subscribe to each value.
  for (const char* change : kAXElementChangeNotifications)
    if (!AXObserverAddNotification(observer.get(), application, str(change), nullptr) &&
        change == kAXValueChangedNotification)
      valuesOfTheApplication = true;
  if (Array* windows =
          as<Array>(UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXWindowsAttribute), application)))
    for (const Ref<Object>& window : windows->items()) watchWindow(observer.get(), as<Element>(window.get()));
  CFRunLoopAddSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
  // The condition never holds, so the time limit or an interruption ends the watch.
  backend.runFor([] { return false; }, seconds);
  // Detaches the source while the observer still exists; the observer is released when this method
  // returns.
  CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
  return 0;
}

// Commands that need no application looked up here come first: apps, at and profile. The others
// share one lookup of the second word, so an unknown application is reported before an unknown
// command is. Returning kUsage makes runWithStats print the usage line.
int run(const Options& options, const Backend& backend) {
  const std::vector<std::string>& w = options.words;
  if (w.empty()) return kUsage;
  const std::string& command = w[0];
  if (command == "apps" && w.size() == 1) return apps(options, backend);
  if (command == "at" && w.size() == 3) {
    set_systemWideElement();
    Ref<Element> found = copyUIElementAtXY(std::strtof(w[1].c_str(), nullptr), std::strtof(w[2].c_str(), nullptr));
    if (!found) {
      std::fprintf(stderr, "tarnwick-inspect: no element there\n");
      return 1;
    }
    // The lineage `describe` begins with: titles alone, as `tree` shows them too.
    std::string lineage = text(UIElementUtilities::lineageDescriptionOfUIElement(found.get()));
    print(options, "element", {{"element", jsonString(lineOf(found.get()))}, {"lineage", jsonString(lineage)}},
          lineage);
    return 0;
  }
  // Passes the lookup as a function, because the application's name may have to come from the
  // profile when none is given.
  if (command == "profile" && (w.size() == 2 || w.size() == 3))
    return checkProfile(w[1], w.size() == 3 ? w[2] : "",
                        [&](const std::string& name) { return applicationNamed(backend, name); });
  if (w.size() < 2) return kUsage;
  Ref<Element> application = applicationNamed(backend, w[1]);
  if (!application) {
    std::fprintf(stderr, "tarnwick-inspect: no application %s\n", w[1].c_str());
    return 1;
  }
  if (command == "tree" && (w.size() == 2 || (w.size() == 4 && w[2] == "--depth"))) {
    int depth = w.size() == 4 ? std::atoi(w[3].c_str()) : kDefaultDepth;
    // A negative depth can get this far, since looksLikeOption lets "-1" through as a word.
    if (depth < 0) return kUsage;
    // Requests ahead what the walk is about to read, to the same depth. JSON output has no values,
    // so titles are enough for it.
    AXUIElementPrefetchDescendants(application.get(), depth,
                                   options.json ? PrefetchReach::kTitles : PrefetchReach::kValues);
    walkTree(application.get(), depth, [&](const Step& step) { printStep(options, step, depth); });
    return 0;
  }
  if (command == "describe" && w.size() == 3) {
    // The element stays valid through the ReleaseScope in runWithStats, which is open until run
    // returns.
    Element* element = elementAtPath(application.get(), w[2]);
    if (!element) {
      std::fprintf(stderr, "tarnwick-inspect: no element at %s\n", w[2].c_str());
      return 1;
    }
    std::string description = text(UIElementUtilities::stringDescriptionOfUIElement(element));
    print(options, "description", {{"path", jsonString(w[2])}, {"description", jsonString(description)}}, description);
    return 0;
  }
  // Without --seconds the limit is 1e9 seconds, more than thirty years, which stands for watching
  // until interrupted.
  if (command == "watch" && (w.size() == 2 || (w.size() == 4 && w[2] == "--seconds")))
    return watch(options, backend, application.get(), w.size() == 4 ? std::atof(w[3].c_str()) : 1e9);
  return kUsage;
}

int runWithStats(const Options& options, const Backend& backend) {
  auto start = std::chrono::steady_clock::now();
  int status;
  {
    // Closes before the time is taken, so releasing the command's objects counts in the total and
    // happens while the backend still exists.
    ReleaseScope scope;
    status = run(options, backend);
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status == kUsage) std::fputs(kUsageLine, stderr);
  // The first time covers the requests alone, the one in brackets the whole command. Over a
  // simulated tree the request time is 0.000, as that backend reports no seconds.
  if (options.stats)
    std::fprintf(stderr, "requests: %llu in %.3f ms (%.3f ms in all)\n",
                 static_cast<unsigned long long>(backend.requests()), backend.seconds() * 1000.0, wall * 1000.0);
  return status;
}

int runSimulated(const Options& options) {
  // A tree of a few hundred thousand elements fits, and a FIFO or a device is refused.
  constexpr std::size_t kMostTreeBytes = std::size_t(256) << 20;
  std::string tree, reason;
  if (platform::readRegularFile(options.simTree, kMostTreeBytes, tree, reason) != platform::FileRead::Read) {
    std::fprintf(stderr, "tarnwick-inspect: %s cannot be read%s%s\n", options.simTree.c_str(),
                 reason.empty() ? "" : ": ", reason.c_str());
    return kUsage;
  }
  // The order of these declarations matters: the process manager and the workspace are built on
  // the desktop, and being destroyed in reverse order they go before it.
  sim::Desktop desktop;
  sim::SimProcessManager processes{desktop};
  sim::SimWorkspace workspace{desktop, processes};
  pid_t pid = desktop.launch({"com.example.simulated", "Simulated", "/Applications/Simulated.app"}, tree);
  // A negative pid means that the tree was not accepted. The status is that of bad usage, but the
  // usage line is not printed, since runWithStats is never reached.
  if (pid < 0) {
    std::fprintf(stderr, "tarnwick-inspect: %s: %s\n", options.simTree.c_str(), desktop.lastError().c_str());
    return kUsage;
  }
  Backend backend{[&] {
                    std::vector<pid_t> pids;
                    for (const sim::Application* application : desktop.runningApplications())
                      pids.push_back(application->pid);
                    return pids;
                  },
                  [&] { return static_cast<std::uint64_t>(desktop.totalRequests()); }, [] { return 0.0; },
                  [&](const std::function<bool()>&, double seconds) {
                    // Advances simulated time instead of waiting. --seconds 5 advances by 5, while
                    // the 1e9 of an unlimited watch exceeds 1e6 and becomes 0, so that it does not
                    // try to play decades.
                    desktop.runLoop().advance(seconds > 1e6 ? 0 : seconds);
                    return false;
                  }};
  return runWithStats(options, backend);
}

// A word that reads as an option; a negative coordinate does not.
bool looksLikeOption(const std::string& word) {
  // "-5" is a word, which lets "at -5 10" through, while "-x" is an option and "-" alone is a
  // word. The cast is needed because isdigit is undefined for negative char values.
  return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Options may stand before, between or after the command's words, since the rest are collected
  // in the order given.
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--json") {
      options.json = true;
    } else if (word == "--stats") {
      options.stats = true;
    } else if (word == "--sim" && i + 1 < argc) {
      // Takes the next argument whatever it looks like. A final --sim without one fails the
      // condition above and ends up rejected as an unknown option.
      options.simTree = argv[++i];
    } else if (std::optional<int> answered =
                   answerStandardOption(word, "tarnwick-inspect", std::string(kUsageLine) + kDescription)) {
      // Answers at once, so arguments after --help or --version are not examined.
      return *answered;
    } else if (looksLikeOption(word) && word != "--depth" && word != "--seconds") {
      return rejectArgument("tarnwick-inspect", word);
    } else {
      // --depth and --seconds land here too, with their numbers following as separate words,
      // because only run knows which command accepts them.
      options.words.push_back(word);
    }
  }
  // Chosen before any desktop backend is started, so a simulated tree also works in a build that
  // has none.
  if (!options.simTree.empty()) return runSimulated(options);
#ifdef TARNWICK_LINUX
  std::string problem;
  std::unique_ptr<lnx::LinuxSystem> system =
      lnx::LinuxSystem::start({common::resourcesFolder(TARNWICK_RESOURCES), ""}, &problem);
  if (!system) {
    std::fprintf(stderr, "tarnwick-inspect: %s\n", problem.c_str());
    return 1;
  }
  // The system can start and still be unable to read elements, so this is checked apart from the
  // null result above.
  if (!system->accessibilityProblem().empty()) {
    std::fprintf(stderr, "tarnwick-inspect: %s\n", system->accessibilityProblem().c_str());
    return 1;
  }
  // Declared after system, whose object the callbacks use, so it is destroyed first.
  Backend backend{[&] { return system->applicationProcesses(); }, [&] { return system->requests(); },
                  [&] { return system->requestSeconds(); },
                  [&](const std::function<bool()>& done, double seconds) { return system->runUntil(done, seconds); }};
  return runWithStats(options, backend);
#else
  std::fprintf(stderr, "tarnwick-inspect: built without a desktop backend; use --sim TREEFILE\n");
  return 1;
#endif
}
