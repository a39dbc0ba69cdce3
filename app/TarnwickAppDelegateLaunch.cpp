// The launch sequence, the re-open answer, the assistive-access check and the settings
// window's actions.

#include "accessibility/UIElement.h"
#include "app/CopyWatcher.h"
#include "app/CopyWindowProfile.h"
#include "app/FileManagersMessage.h"
#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "app/Vell_NSApplication.h"
#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/WorkspaceNotifications.h"
#include "platform/base/Paths.h"

using namespace platform;

namespace {

constexpr const char* kLaunchAutomaticallyOnLoginKey = "LaunchAutomaticallyOnLogin";
constexpr const char* kShowSettingsOnLaunchKey = "ShowSettingsOnLaunch";
constexpr const char* kHideDockIconKey = "HideDockIcon";
constexpr const char* kCopyWindowTitleKey = "CopyWindowTitle";
constexpr const char* kAXAPIOnMessage = "\"Enable access for assistive devices\" is ON.";
// The message the settings window starts with.
constexpr const char* kAXAPIOffMessage =
    "\"Enable access for assistive devices\" is OFF. Tarnwick cannot see copies until it is on.";

Ref<String> readCopyWindowTitle() { return Ref<String>::retain(defaultsStringForKey(str(kCopyWindowTitleKey))); }

}  // namespace

// Registered defaults answer only for keys with no stored value, so running this at each launch
// leaves the user's choices alone.
void TarnwickAppDelegate::initialize() {
  Ref<Dictionary> defaults = Dictionary::create(6);
  defaults->set(kLaunchAutomaticallyOnLoginKey, Ref<Object>::retain(Number::boolean(false)));
  defaults->set(kShowSettingsOnLaunchKey, Ref<Object>::retain(Number::boolean(true)));
  defaults->set(kHideDockIconKey, Ref<Object>::retain(Number::boolean(true)));
  defaults->set(kShowProgressMessageIntervalKey, Number::integer(30));
  // On, so that settings stored before the switch existed keep their progress.
  defaults->set(kShowProgressMessagesKey, Ref<Object>::retain(Number::boolean(true)));
  // The default title is looked up in the localized strings, so it follows the application's
  // language until a title is stored.
  defaults->set(kCopyWindowTitleKey,
                Ref<Object>::retain(localizedStringForKey_value_table(str("Copy"), str(""), nullptr)));
  defaultsRegisterDefaults(defaults.get());
}

// Order matters here: the title, the icon and the date dictionary are set before
// setup_axObserverCallback() starts the watching that may lead to notifications.
void TarnwickAppDelegate::applicationDidFinishLaunching(const Object*) {
  gTarnwickAppDelegate = this;
  GrowlApplicationBridge::setGrowlDelegate(this);
  checkAXAPI();
  // The actual login state overwrites the stored setting at each launch; changeSetting() carries
  // the setting the other way.
  defaultsSetBool_forKey(Vell_NSApplication::isLaunchAutomaticallyOnLogin(), str(kLaunchAutomaticallyOnLoginKey));
  if (!defaultsBoolForKey(str(kHideDockIconKey))) Vell_NSApplication::showDockIcon();
  if (defaultsBoolForKey(str(kShowSettingsOnLaunchKey))) showSettingsWindow();
  copyWindowTitle = readCopyWindowTitle();
  useIconOfFile(finderProfile().iconPath);
  showMessageDateDic = Dictionary::create(32);
  // Registered before setup_axObserverCallback() looks for running file managers, so that one
  // launched in between is not missed. The callbacks capture this, so the delegate must outlive
  // them.
  workspaceAddObserver(str(NSWorkspaceDidLaunchApplicationNotification), [this](const Dictionary* userInfo) {
    didLaunchApplication(userInfo);
    // Shown after the launch is handled, so that the text reflects the updated state.
    showFileManagers();
  });
  workspaceAddObserver(str(NSWorkspaceDidTerminateApplicationNotification), [this](const Dictionary* userInfo) {
    didTerminateApplication(userInfo);
    showFileManagers();
  });
  workspaceAddObserver(str(kAXAPIEnabledDidChangeNotification), [this](const Dictionary*) { didChangeAXAPIEnabled(); });
  setup_axObserverCallback();
  showFileManagers();
}

bool TarnwickAppDelegate::applicationShouldHandleReopen_hasVisibleWindows(bool) {
  showSettingsWindow();
  return true;
}

// Writes only the ON message. When access is off it just shows the window and leaves the text as
// it stands.
void TarnwickAppDelegate::checkAXAPI() {
  if (!AXAPIEnabled()) {
    showSettingsWindow();
    return;
  }
  showAXAPIMessage(kAXAPIOnMessage, Color::Black);
}

void TarnwickAppDelegate::didChangeAXAPIEnabled() {
  bool enabled = AXAPIEnabled();
  // Written here because checkAXAPI() does not write the OFF message; without this the window
  // would still say ON.
  if (!enabled) showAXAPIMessage(kAXAPIOffMessage, Color::Red);
  checkAXAPI();
  // The copies followed are kept while access is off, so that those that end meanwhile are
  // told when it returns.
  if (!enabled)
    copyWatcher().suspend();
  else if (!copyWatcher().watching())
    copyWatcher().resume();
}

void TarnwickAppDelegate::showAXAPIMessage(const char* message, Color color) {
  // A field that is not connected, or is no text field, gives null here and the message is
  // dropped.
  if (auto* field = dynamic_cast<TextField*>(axapiMessageTextField)) {
    field->setStringValue(str(message));
    field->setTextColor(color);
  }
}

void TarnwickAppDelegate::showFileManagers() {
  const std::string unfollowed = unfollowedFileManagersMessage();
  const std::string followed = fileManagersMessage();
  // The line break goes in only between two texts that both exist: "A" and "B" give "A\nB", while
  // "A" alone stays "A".
  std::string message = followed + (unfollowed.empty() || followed.empty() ? "" : "\n") + unfollowed;
  // Profiles refused at the start are logged then; the window keeps saying so.
  for (const std::string& problem : copyWindowProfileProblems())
    message += (message.empty() ? "" : "\n") + ("File manager profile refused: " + problem);
  if (auto* field = dynamic_cast<TextField*>(fileManagersTextField))
    field->setStringValue(String::create(message).get());
  // Each application's launch and end shows it again; the log tells only what changed.
  if (message == fileManagersLogged_) return;
  // The whole text is compared, so a change in either part logs both parts again. Refused profiles
  // count in the comparison but are not logged here.
  fileManagersLogged_ = message;
  if (!followed.empty()) NSLog("%s", {followed});
  if (!unfollowed.empty()) NSLog("%s", {unfollowed});
}

void TarnwickAppDelegate::openUniversalAccessPref(Object*) {
  std::vector<std::string> folders = NSSearchPathForSystemPreferencePanesDirectories();
  // Goes on only with exactly one folder: front() of an empty list is undefined, and several
  // folders leave the choice open.
  if (folders.size() != 1) return;
  Ref<String> path = String::create(appendingPathComponent(folders.front(), "UniversalAccessPref.prefPane"));
  workspaceOpenURL(fileURLWithPath(path.get()));
}

void TarnwickAppDelegate::changeSetting(Object*) {
  // The watcher's title is a copy made at launch, so a changed setting takes effect only when it
  // is read again here.
  copyWindowTitle = readCopyWindowTitle();
  Vell_NSApplication::setLaunchAutomaticallyOnLogin(defaultsBoolForKey(str(kLaunchAutomaticallyOnLoginKey)));
}

void TarnwickAppDelegate::useIconOfFile(const std::string& path) {
  // iconPath_ names the file that iconData belongs to, so the two must change together.
  if (path == iconPath_) return;
  iconPath_ = path;
  // try_emplace leaves an existing entry alone and reports whether it added one. Going from file A
  // to B and back to A loads two icons, not three. Whatever the first load gave is kept and not
  // asked for again.
  auto [icon, added] = icons_.try_emplace(path);
  if (added) icon->second = workspaceIconTIFFForFile(String::create(path).get());
  iconData = icon->second;
}

void TarnwickAppDelegate::showSettingsWindow() {
  if (window_) window_->orderFront();
  NSAppActivateIgnoringOtherApps(true);
  if (window_) window_->orderFront();
}

void TarnwickAppDelegate::connectOutlet(std::string_view outlet, Object* target) {
  // A target that is not a Window sets the window to null, which showSettingsWindow() allows for.
  // The two text fields are stored as they come and cast at each use. Other outlet names are
  // ignored.
  if (outlet == "window") setWindow(dynamic_cast<Window*>(target));
  if (outlet == "axapiMessageTextField") axapiMessageTextField = target;
  if (outlet == "fileManagersTextField") fileManagersTextField = target;
}

// The result tells the caller whether the selector was known, not whether the action had an
// effect: openUniversalAccessPref() may return early and this still gives true.
bool TarnwickAppDelegate::performAction(std::string_view selector, Object* sender) {
  if (selector == "changeSetting:")
    changeSetting(sender);
  else if (selector == "openUniversalAccessPref:")
    openUniversalAccessPref(sender);
  else
    return false;
  return true;
}
