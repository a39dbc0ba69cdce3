/*
 * Gathers the Linux services in one struct and makes them reachable to the application for as long
 * as a LinuxSystem lives. start() first opens what may be missing, the display, the session bus
 * and the accessibility bus, and builds Services only when the first two are there. Services
 * relies on the order of its members: later ones hold pointers and references to earlier ones, and
 * destruction in reverse takes the later ones away first. The public methods mostly forward to
 * these members.
 */
#include "platform/linux/LinuxSystem.h"

#include <utility>

#include "platform/common/FileUserDefaults.h"
#include "platform/common/ResourcesFolder.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxApplication.h"
#include "platform/linux/LinuxBundle.h"
#include "platform/linux/LinuxCatalogues.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxConfigFolder.h"
#include "platform/linux/LinuxEvents.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxLaunches.h"
#include "platform/linux/LinuxLog.h"
#include "platform/linux/LinuxLoginItems.h"
#include "platform/linux/LinuxNotifications.h"
#include "platform/linux/LinuxProcessManager.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/LinuxSingleInstance.h"
#include "platform/linux/LinuxStatusIcon.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/X11WindowManager.h"

namespace platform::lnx {

namespace {

constexpr int kConnectTimeoutMs = 5000;

// A service installed from its construction to its end.
template <class Service, class Implementation>
struct Installing {
  template <class... Arguments>
  explicit Installing(Arguments&&... arguments) : service(std::forward<Arguments>(arguments)...) {}
  Implementation service;
  // Has to stay below service: it is made once the implementation exists and ends before the
  // implementation does.
  Installed<Service> installed{service};
};

}  // namespace

// In order of construction; each service is installed while it lives.
struct LinuxSystem::Services {
  // Members are built in the order of their declaration, so runLoop, which this list does not
  // name, is ready when accessibility takes it. The list reads the members and not the parameters
  // they came from, which are empty once moved from.
  Services(std::unique_ptr<X11Display> x11, ObjectHandle<GDBusConnection> sessionBus,
           std::unique_ptr<AtspiBus> atspiBus, std::string problem, const LinuxSystemOptions& options)
      : display(std::move(x11)),
        stacking(*display),
        session(std::move(sessionBus)),
        bus(std::move(atspiBus)),
        accessibilityProblem(std::move(problem)),
        accessibility(session.get(), bus.get(), runLoop, &stacking),
        workspace(accessibility.remote(), parseIdentifierMapping(options.identifierMapping)),
        launches(accessibility, workspace, session.get()),
        bundle(options.resourcesPath, preferredLanguages(LocaleVariables::fromEnvironment())),
        defaults(userConfigFolder() + "/tarnwick"),
        loginItems(userConfigFolder() + "/autostart", common::runningExecutable()),
        notifications(session.get(), &activationTokens) {}

  // Never null, as start() gives up without a display object, but possibly not connected to an X
  // server; hence the connected() tests below.
  std::unique_ptr<X11Display> display;
  X11Stacking stacking;
  ObjectHandle<GDBusConnection> session;
  std::unique_ptr<AtspiBus> bus;
  std::string accessibilityProblem;
  GMainRunLoop runLoop;
  LinuxClock clock;
  AtspiAccessibility accessibility;
  LinuxWorkspace workspace;
  LinuxLaunches launches;
  // The user's own services: the log, the bundle and files, the settings (installed by the
  // store itself), the login item and notifications.
  Installing<LogService, LinuxLog> log;
  Installing<BundleService, LinuxBundle> bundle;
  Installing<FileService, LinuxFiles> files;
  Installing<MessageCatalogueService, LinuxCatalogues> catalogues;
  common::FileUserDefaults defaults;
  Installing<LoginItemsService, LinuxLoginItems> loginItems;
  // A notification click's, for the activation it causes.
  ActivationTokens activationTokens;
  Installing<NotificationService, LinuxNotifications> notifications;
  Installed<RunLoopService> runLoopInstalled{runLoop};
  Installed<ClockService> clockInstalled{clock};
  Installed<AccessibilityService> accessibilityInstalled{accessibility};
  Installed<WorkspaceService> workspaceInstalled{workspace};
  Installed<WorkspaceNotificationService> launchesInstalled{launches};

  // The desktop the user sees: screens, input, windows, the status icon, the settings window.
  // Without an X display, screens come from GDK and nothing is raised through a window manager.
  LinuxScreens screens{display->connected() ? display.get() : nullptr};
  LinuxEvents events{*display};
  X11WindowManager windowManager{*display};
  LinuxApplication application{runLoop};
  // A click here and a later start of the program both end in application.reopen(). The captured
  // pointer stays valid because Services is built in place and held by pointer, so it never moves,
  // and application, declared above, outlives both holders.
  LinuxStatusIcon statusIcon{session.get(), [this] { application.reopen(); }};
  LinuxSingleInstance singleInstance{session.get(), runLoop, [this] { application.reopen(); }};
  ProcessRaising raising{display->connected() ? &windowManager : nullptr, session.get(), activationTokens};
  LinuxProcessManager processes{raising, statusIcon};
  Installed<ScreenService> screensInstalled{screens};
  Installed<EventService> eventsInstalled{events};
  Installed<ThreadService> threadInstalled{events};
  Installed<ProcessManagerService> processesInstalled{processes};
  Installed<ApplicationService> applicationInstalled{application};
};

std::unique_ptr<LinuxSystem> LinuxSystem::start(const LinuxSystemOptions& options, std::string* problem) {
  std::unique_ptr<X11Display> display = X11Display::open(problem);
  if (!display) return nullptr;
  ErrorHandle error;
  ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!session) {
    *problem = std::string("no session bus: ") + error->message;
    return nullptr;
  }
  // GLib sets the shared connection it hands out to end the process when the bus closes it; with
  // this off, the program outlives a lost session bus.
  g_dbus_connection_set_exit_on_close(session.get(), FALSE);
  std::string accessibilityProblem;
  // A failure here does not end the start: bus stays null and the reason travels on to
  // accessibilityProblem().
  std::unique_ptr<AtspiBus> bus = AtspiBus::connect(session.get(), kConnectTimeoutMs, &accessibilityProblem);
  // Plain new, because the constructor is private and std::make_unique could not call it.
  return std::unique_ptr<LinuxSystem>(new LinuxSystem(std::make_unique<Services>(
      std::move(display), std::move(session), std::move(bus), std::move(accessibilityProblem), options)));
}

LinuxSystem::LinuxSystem(std::unique_ptr<Services> services) : services_(std::move(services)) {}
// Defaulted here and not in the header, where Services is incomplete and the unique_ptr could not
// delete it.
LinuxSystem::~LinuxSystem() = default;

const std::string& LinuxSystem::accessibilityProblem() const { return services_->accessibilityProblem; }

std::uint64_t LinuxSystem::requests() const { return services_->bus ? services_->bus->stats().requests : 0; }

double LinuxSystem::requestSeconds() const { return services_->bus ? services_->bus->stats().seconds : 0; }

// Without an accessibility bus the function is dropped and never called.
void LinuxSystem::watchRequests(std::function<void(const std::string& path, const std::string& interface)> watch) {
  if (services_->bus) services_->bus->watchRequests(std::move(watch));
}

std::vector<int> LinuxSystem::applicationProcesses() const {
  std::vector<int> pids;
  std::vector<Ref<AtspiElement>> applications;
  AtspiRemote* remote = services_->accessibility.remote();
  // applications() and pidOf() return an error, so a true value means failure. A failed listing
  // gives an empty result, and an application whose process cannot be told is left out, so the
  // result may be shorter than the registry's list.
  if (!remote || remote->applications(&applications)) return pids;
  for (const Ref<AtspiElement>& application : applications) {
    pid_t pid = -1;
    if (!remote->pidOf(application->busName(), &pid)) pids.push_back(pid);
  }
  return pids;
}

std::size_t LinuxSystem::liveElements() const { return services_->accessibility.liveElements(); }

void LinuxSystem::awaitAccessibilityEventsOf(pid_t pid) { services_->accessibility.awaitEventsOf(pid); }

bool LinuxSystem::runUntil(const std::function<bool()>& done, double seconds) {
  return services_->runLoop.runUntil(done, seconds);
}

bool LinuxSystem::claimSingleInstance(std::string* problem) {
  // ReopenedRunning and Failed both become false; only the text in problem tells them apart, so
  // the caller should pass it in empty.
  return services_->singleInstance.claim(problem) == LinuxSingleInstance::Claim::First;
}

LinuxApplication& LinuxSystem::application() { return services_->application; }

}  // namespace platform::lnx
