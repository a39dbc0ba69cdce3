#include "tools/Player.h"

#include <cstdio>
#include <map>

#include "app/TarnwickMain.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimulatedSystem.h"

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
  }

  int play();

 private:
  void happen(Event event, std::vector<Field> fields = {}) {
    sink_({desktop_.clock().now(), event, std::move(fields)});
  }
  void perform(const Step& step);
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
  std::map<std::string, Ref<Element>, std::less<>> windows_;

  struct Seen {
    std::size_t registrations = 0, dockIcons = 0, settingsWindows = 0, loginItemChanges = 0, logLines = 0;
    std::size_t notifications = 0, frontProcesses = 0, openedURLs = 0, revealedFiles = 0, launches = 0;
    std::string accessMessage;
  } seen_;
};

int Run::play() {
  desktop_.setAPIEnabled(scenario_.accessEnabled);
  for (const StartingSetting& setting : scenario_.settings)
    defaultsSetObject_forKey(objectOf(setting.value).get(), str(setting.key));
  if (scenario_.finderRunning) finder_.launch();
  // The file manager was there before the application: its launch is old news.
  desktop_.runLoop().runUntilIdle();

  sim::SimRunLoop& loop = desktop_.runLoop();
  loop.setAfterEach([this] { reportChanges(); });
  // Timers of one time fire in the order they were set: what the launch showed comes first.
  loop.after(0, [] {});
  for (const Step& step : scenario_.steps) loop.after(step.time, [this, &step] { perform(step); });
  loop.after(scenario_.steps.empty() ? 0 : scenario_.steps.back().time, [&loop] { loop.stop(); });

  std::string name = "tarnwick-sim";
  char* argv[] = {name.data(), nullptr};
  int status = TarnwickMain(1, argv);
  if (status != 0)
    std::fprintf(stderr, "tarnwick-sim: the application did not start: %s\n", application_.error().c_str());
  return status;
}

void Run::perform(const Step& step) {
  happen(Event::Step, {{"line", std::int64_t(step.line)}, {"command", step.source}});
  Element* window = nullptr;
  if (auto found = windows_.find(step.window); found != windows_.end()) window = found->second.get();
  switch (step.command) {
    case Command::LaunchFinder:
      finder_.launch();
      break;
    case Command::QuitFinder:
      windows_.clear();
      finder_.quit();
      break;
    case Command::RelaunchFinder:
      windows_.clear();
      finder_.relaunch();
      break;
    case Command::Open:
      windows_[step.window] = finder_.openCopyWindow(step.copyWindow);
      break;
    case Command::SetLine:
      finder_.setStatusLine(window, step.statusLine, step.text);
      break;
    case Command::SetProgress:
      finder_.setProgress(window, step.progress);
      break;
    case Command::SetCloseButton:
      finder_.setCloseButtonEnabled(window, step.enabled);
      break;
    case Command::Close:
      finder_.close(window);
      windows_.erase(step.window);
      break;
    case Command::Click:
      notifications_.click(step.notification);
      break;
    case Command::Reopen:
      application_.reopen();
      break;
    case Command::Use:
      application_.useControl(step.control, step.value ? objectOf(*step.value) : nullptr);
      break;
  }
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
  const sim::SimTextField* field = application_.textField(kAccessMessageField);
  if (!field) return;
  std::string shown = field->text() + '\n' + colorName(field->color());
  if (shown == seen_.accessMessage) return;
  seen_.accessMessage = shown;
  happen(Event::AccessMessage, {{"text", field->text()}, {"color", std::string(colorName(field->color()))}});
}

}  // namespace

int play(const Scenario& scenario, const PlayOptions& options, const HappeningSink& sink) {
  Run run(scenario, options, sink);
  return run.play();
}

}  // namespace tool
