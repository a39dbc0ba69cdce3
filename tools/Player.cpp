#include "tools/Player.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "app/TarnwickMain.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimulatedSystem.h"
#include "platform/sim/TreeText.h"

namespace tool {

namespace {

using namespace platform;

constexpr const char* kAccessMessageField = "axapiMessage";

Ref<Object> objectOf(const Literal& value) {
  struct Maker {
    Ref<Object> operator()(bool flag) const { return Ref<Object>::retain(Number::boolean(flag)); }
    Ref<Object> operator()(std::int64_t number) const { return Number::integer(number); }
    Ref<Object> operator()(double number) const { return Number::floating(number); }
    Ref<Object> operator()(const std::string& text) const { return String::create(text); }
  };
  return std::visit(Maker{}, value);
}

std::string textOf(const Object* value) { return value ? value->description() : std::string(); }

std::vector<std::string> textsOf(const Object* value) {
  std::vector<std::string> texts;
  if (const Array* array = as<Array>(value))
    for (const Ref<Object>& item : array->items()) texts.push_back(textOf(item.get()));
  return texts;
}

FieldValue clickContextOf(const Object* context) {
  const Dictionary* dictionary = as<Dictionary>(context);
  if (!dictionary) return nullptr;
  TextPairs pairs;
  for (const auto& [key, value] : dictionary->entries()) pairs.emplace_back(key, textOf(value.get()));
  return pairs;
}

const char* colorName(Color color) {
  switch (color) {
    case Color::Black:
      return "black";
    case Color::Red:
      return "red";
    case Color::Gray:
      return "gray";
  }
  return "unknown";
}

// The longest delay that brings the clock from `now` to `time` or just before it: in binary
// `now + (time - now)` can land a hair past `time`, and no delay may land on it exactly.
double delayUntil(double now, double time) {
  if (!(time > now)) return 0;
  double delay = time - now;
  while (now + delay > time) delay = std::nextafter(delay, 0.0);
  return delay;
}

// Calls `report` for each record of `records` past the `seen` first ones, then counts them seen.
template <class Records, class Report>
void reportNew(const Records& records, std::size_t& seen, Report report) {
  for (; seen < records.size(); ++seen) report(records[seen], seen);
}

// One run: the simulated desktop and every service the application reaches, the desktop
// first so that it outlives the rest.
class Run {
 public:
  Run(const Scenario& scenario, const PlayOptions& options, const HappeningSink& sink)
      : scenario_(scenario), sink_(sink), system_(options.settingsHome, options.resourcesPath) {
    // Nothing reads the request log, and a long copy would make it large.
    desktop_.setRecording(false);
    if (options.realTime) desktop_.runLoop().setRealTime(true, options.speed);
    windows_.resize(scenario.windowNames.size());
    applications_.resize(scenario.applications.size(), -1);
  }

  int play();

 private:
  void happen(Event event, std::vector<Field> fields = {}) {
    sink_({desktop_.clock().now(), event, std::move(fields)});
  }
  // Sets a timer for step `index`, or for the end of the run past the last step. Only the
  // next step waits on the run loop, so a long scenario costs no memory there.
  void schedule(std::size_t index);
  void perform(std::size_t index);
  void reportStep(const Step& step);
  void act(const LaunchFinder&) { finder_.launch(); }
  void act(const QuitFinder&);
  void act(const RelaunchFinder&);
  void act(const Open& open);
  void act(const SetLine& line) {
    finder_.setStatusLine(window(line.window), line.statusLine, std::string(scenario_.textOf(line.text)));
  }
  void act(const SetProgress& progress) { finder_.setProgress(window(progress.window), progress.progress); }
  void act(const SetCloseButton& button) { finder_.setCloseButtonEnabled(window(button.window), button.enabled); }
  void act(const Close& close);
  void act(const Click& click) { notifications_.click(click.notification); }
  void act(const Reopen&) { application_.reopen(); }
  void act(const Use& use);
  void act(const CrashFinder&);
  void act(const HangFinder& hang) { desktop_.hang(finder_.pid(), hang.seconds); }
  void act(const SwitchAccess& access) { desktop_.setAPIEnabled(access.enabled); }
  void act(const Retitle& retitle) {
    finder_.setTitle(window(retitle.window), std::string(scenario_.textOf(retitle.title)));
  }
  void act(const Deliver& deliver);
  void act(const Fail& fail);
  void act(const Hang& hang) { desktop_.hang(window(hang.window), hang.seconds); }
  void act(const LaunchApplication& launch);
  void act(const QuitApplication& quit) { desktop_.quit(applications_[quit.application]); }
  Element* window(std::uint32_t number) const { return windows_[number].get(); }
  // The file manager's windows go with it.
  void forgetWindows() {
    for (Ref<Element>& window : windows_) window.reset();
  }
  // Compares every service's records with what was reported, after each run-loop item.
  void reportChanges();
  void reportAccessMessage();

  const Scenario& scenario_;
  const HappeningSink& sink_;
  sim::SimulatedSystem system_;
  sim::Desktop& desktop_ = system_.desktop;
  sim::SimNotifications& notifications_ = system_.notifications;
  sim::SimProcessManager& processes_ = system_.processes;
  sim::SimWorkspace& workspace_ = system_.workspace;
  sim::SimLoginItems& loginItems_ = system_.loginItems;
  sim::SimLog& log_ = system_.log;
  sim::SimApplication& application_ = system_.application;
  sim::SimFinder& finder_ = system_.finder;
  std::vector<Ref<Element>> windows_;  // by window number; null while closed
  std::vector<pid_t> applications_;    // the other applications' processes, by number
  const sim::SimTextField* accessField_ = nullptr;
  // Filled anew for every step, so that echoing a step allocates nothing once warm.
  Happening step_{0, Event::Step, {{"line", std::int64_t(0)}, {"command", std::string()}}};

  struct Seen {
    std::size_t registrations = 0, dockIcons = 0, settingsWindows = 0, loginItemChanges = 0, logLines = 0;
    std::size_t notifications = 0, frontProcesses = 0, openedURLs = 0, revealedFiles = 0, launches = 0;
    std::optional<std::string> accessText;
    Color accessColor = Color::Black;
  } seen_;
};

int Run::play() {
  desktop_.setAPIEnabled(scenario_.accessEnabled);
  for (const StartingSetting& setting : scenario_.settings)
    defaultsSetObject_forKey(objectOf(setting.value).get(), str(setting.key));
  if (scenario_.finderRunning) finder_.launch();
  for (const Open& open : scenario_.startWindows) act(open);
  // The file manager and its windows were there before the application: their news is old.
  desktop_.runLoop().runUntilIdle();

  sim::SimRunLoop& loop = desktop_.runLoop();
  loop.setAfterEach([this] { reportChanges(); });
  // Timers of one time fire in the order they were set: what the launch showed comes first.
  loop.after(0, [] {});
  schedule(0);

  std::string name = "tarnwick-sim";
  char* argv[] = {name.data(), nullptr};
  int status = TarnwickMain(1, argv);
  if (status != 0)
    std::fprintf(stderr, "tarnwick-sim: the application did not start: %s\n", application_.error().c_str());
  return status;
}

void Run::schedule(std::size_t index) {
  const std::vector<Step>& steps = scenario_.steps;
  sim::SimRunLoop& loop = desktop_.runLoop();
  double time = index < steps.size() ? steps[index].time : steps.empty() ? 0 : steps.back().time;
  double delay = delayUntil(desktop_.clock().now(), time);
  if (index < steps.size())
    loop.after(delay, [this, index] { perform(index); });
  else
    loop.after(delay, [&loop] { loop.stop(); });
}

void Run::perform(std::size_t index) {
  const Step& step = scenario_.steps[index];
  // The rest of the way to the step's own time, so that the application sees that very time
  // (a step a hair off its time could fall on the other side of a due date).
  desktop_.clock().raiseTo(step.time);
  // Set before the application reacts, so that at one time the steps come first.
  schedule(index + 1);
  reportStep(step);
  std::visit([this](const auto& action) { act(action); }, step.action);
}

void Run::reportStep(const Step& step) {
  step_.time = desktop_.clock().now();
  step_.fields[0].value = std::int64_t(step.line);
  std::get<std::string>(step_.fields[1].value).assign(scenario_.textOf(step.source));
  sink_(step_);
}

void Run::act(const QuitFinder&) {
  forgetWindows();
  finder_.quit();
}

void Run::act(const RelaunchFinder&) {
  forgetWindows();
  finder_.relaunch();
}

void Run::act(const CrashFinder&) {
  forgetWindows();
  finder_.crash();
}

void Run::act(const Deliver& deliver) {
  sim::Delivery& delivery = desktop_.delivery();
  switch (deliver.change) {
    case DeliveryChange::Duplicated:
      delivery.setDuplicated(true);
      break;
    case DeliveryChange::Delayed:
      delivery.setDelay(deliver.seconds);
      break;
    case DeliveryChange::Reordered:
      delivery.setReorderWindow(deliver.count);
      break;
    case DeliveryChange::Normal:
      delivery.setNormal();
      break;
  }
}

void Run::act(const Fail& fail) {
  const ScriptedFailure& failure = scenario_.failures[fail.failure];
  desktop_.failRequest(failure.request, failure.window ? window(*failure.window) : nullptr, failure.name,
                       kAXErrorCannotComplete, failure.times);
}

void Run::act(const LaunchApplication& launch) {
  const sim::AppInfo& info = scenario_.applications[launch.application];
  applications_[launch.application] =
      desktop_.launch(info, "AXApplication AXTitle=" + sim::quoteTreeText(info.name) +
                                "\n++AXWindow AXTitle=\"Untitled\" AXSubrole=\"AXStandardWindow\"\n");
}

void Run::act(const Open& open) {
  windows_[open.window] = finder_.openCopyWindow(scenario_.copyWindows[open.copyWindow]);
}

void Run::act(const Close& close) {
  finder_.close(window(close.window));
  windows_[close.window].reset();
}

void Run::act(const Use& use) {
  const ControlUse& control = scenario_.uses[use.use];
  application_.useControl(control.control, control.value ? objectOf(*control.value) : nullptr);
}

void Run::reportChanges() {
  if (notifications_.registrationCount() > seen_.registrations) {
    seen_.registrations = notifications_.registrationCount();
    const Dictionary* registration = notifications_.registration();
    happen(Event::Registered, {{"application", textOf(registration->get("ApplicationName"))},
                               {"notifications", textsOf(registration->get("AllNotifications"))},
                               {"defaults", textsOf(registration->get("DefaultNotifications"))}});
  }
  reportAccessMessage();
  for (; seen_.dockIcons < processes_.transformRequests(); ++seen_.dockIcons) happen(Event::DockIconShown);
  for (; seen_.settingsWindows < application_.activations(); ++seen_.settingsWindows)
    happen(Event::SettingsWindowShown);
  reportNew(loginItems_.changes(), seen_.loginItemChanges, [&](const sim::LoginItemChange& change, std::size_t) {
    bool added = change.kind == sim::LoginItemChange::Kind::Inserted;
    std::vector<Field> fields = {
        {"position", std::int64_t(change.index + 1)}, {"name", change.item.displayName}, {"url", change.item.url}};
    if (added) fields.push_back({"icon", !change.item.icon.empty()});
    happen(added ? Event::LoginItemAdded : Event::LoginItemRemoved, std::move(fields));
  });
  reportNew(log_.lines(), seen_.logLines, [&](const std::string& line, std::size_t) {
    happen(Event::Log, {{"line", line}});
  });
  reportNew(notifications_.posted(), seen_.notifications, [&](const GrowlNotification& posted, std::size_t index) {
    happen(Event::Notification, {{"number", std::int64_t(index + 1)},
                                 {"name", textOf(posted.notificationName.get())},
                                 {"title", textOf(posted.title.get())},
                                 {"description", textOf(posted.description.get())},
                                 {"icon", posted.iconData && !posted.iconData->bytes().empty()},
                                 {"clickContext", clickContextOf(posted.clickContext.get())}});
  });
  reportNew(processes_.frontProcessRequests(), seen_.frontProcesses,
            [&](const sim::FrontProcessRequest& request, std::size_t) {
              const sim::Application* application = desktop_.application(request.pid);
              happen(Event::FrontProcess,
                     {{"application", application ? application->info.name : "?"}, {"pid", std::int64_t(request.pid)}});
            });
  reportNew(workspace_.openedURLs(), seen_.openedURLs, [&](const std::string& url, std::size_t) {
    happen(Event::URLOpened, {{"url", url}});
  });
  reportNew(workspace_.selectedFiles(), seen_.revealedFiles, [&](const sim::SelectedFile& file, std::size_t) {
    happen(Event::FileRevealed, {{"path", file.path}, {"root", file.rootPath}});
  });
  reportNew(workspace_.launchedApplications(), seen_.launches, [&](const std::string& name, std::size_t) {
    happen(Event::ApplicationLaunched, {{"name", name}});
  });
}

void Run::reportAccessMessage() {
  // Looked up until the settings window is there; it stays for the whole run.
  if (!accessField_) accessField_ = application_.textField(kAccessMessageField);
  const sim::SimTextField* field = accessField_;
  if (!field || (seen_.accessText == field->text() && seen_.accessColor == field->color())) return;
  seen_.accessText = field->text();
  seen_.accessColor = field->color();
  happen(Event::AccessMessage, {{"text", field->text()}, {"color", std::string(colorName(field->color()))}});
}

}  // namespace

int play(const Scenario& scenario, const PlayOptions& options, const HappeningSink& sink) {
  Run run(scenario, options, sink);
  return run.play();
}

}  // namespace tool
