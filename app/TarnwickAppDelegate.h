#pragma once
// The application's one controller: the launch sequence and settings, the copy-window
// watcher, and the notification bridge that tells the user about copies.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/UnshownNotifications.h"
#include "platform/Application.h"
#include "platform/Notifications.h"
#include "platform/base/Values.h"

// The notifications the application registers and posts.
inline constexpr const char* kFileCopyCompleteNotification = "File Copy Complete";
inline constexpr const char* kFileCopyProgressNotification = "File Copy Progress";
// A copy that was stopped, or went with the file manager: it did not finish.
inline constexpr const char* kFileCopyStoppedNotification = "File Copy Stopped";
// A copy the file manager reported an error for.
inline constexpr const char* kFileCopyFailedNotification = "File Copy Failed";

// Click-context keys and the actions a click can run.
inline constexpr const char* kClickContextTypeKey = "TYPE";
inline constexpr const char* kClickContextDataKey = "DATA";
inline constexpr const char* kClickOpenURL = "Open URL";
inline constexpr const char* kClickRevealInFinder = "Reveal In Finder";
inline constexpr const char* kClickActivateProcess = "Activate Process";
inline constexpr const char* kClickLaunchProcess = "Launch Process";

class TarnwickAppDelegate : public platform::GrowlApplicationBridgeDelegate, public platform::ApplicationDelegate {
 public:
  // --- launch sequence and settings ---

  // Registers the default settings into the installed store; runs before each delegate is made.
  static void initialize();
  void applicationDidFinishLaunching(const platform::Object* notification) override;
  // Shows the settings window, whatever the flag says; YES.
  bool applicationShouldHandleReopen_hasVisibleWindows(bool hasVisibleWindows) override;
  // Reports whether access for assistive devices is on; when it is off, shows the settings window.
  void checkAXAPI();
  // Access for assistive devices turned on or off while running: the message says so, and
  // watching starts or stops with it.
  void didChangeAXAPIEnabled();
  // Actions of the settings window.
  void openUniversalAccessPref(platform::Object* sender);
  void changeSetting(platform::Object* sender);
  // The settings window, connected by the user-interface resource; not owned.
  platform::Window* window() const { return window_; }
  void setWindow(platform::Window* window) { window_ = window; }
  void connectOutlet(std::string_view outlet, platform::Object* target) override;
  bool performAction(std::string_view selector, platform::Object* sender) override;

  // --- copy-window watcher ---

  // Finds the running file managers and starts observing each; logs each it cannot observe.
  void setup_axObserverCallback();
  void removeAXObserverCallback();
  // Observes the launched application too when it is a file manager.
  void didLaunchApplication(const platform::Dictionary* userInfo);
  // When a watched file manager ends, quitting or crashing, each copy it showed is reported
  // stopped at once, and that process is no longer watched.
  void didTerminateApplication(const platform::Dictionary* userInfo);

  // --- notifications: registration, posting and click actions ---

  // The application name and every notification name, all enabled by default (borrowed).
  platform::Dictionary* registrationDictionaryForGrowl() override;
  // A new click context { "TYPE": type, "DATA": data } (borrowed); the two names are one operation.
  platform::Dictionary* makeClickContext_data(const platform::String* type, const platform::String* data);
  platform::Dictionary* makeClickContext_dataString(const platform::String* type, const platform::String* data);
  // Posts with `iconData`, priority 0, not sticky; `clickContext` may be null. The forms
  // without a title use the name as the title. A copy's end that is not shown is kept and
  // posted again once a notification is shown, or a server is ready; a progress is not kept.
  // `transfer` is what a server that updates a copy's notification in place reads.
  void nortifyWithGrowlWithName_title_description_clickContext(const platform::String* name,
                                                               const platform::String* title,
                                                               const platform::String* description,
                                                               platform::Object* clickContext,
                                                               platform::Transfer transfer = {});
  void nortifyWithGrowlWithName_title_description(const platform::String* name, const platform::String* title,
                                                  const platform::String* description);
  void nortifyWithGrowlWithName_description_clickContext(const platform::String* name,
                                                         const platform::String* description,
                                                         platform::Object* clickContext);
  void nortifyWithGrowlWithName_description(const platform::String* name, const platform::String* description);
  // The one way a notification is posted: the forms above forward here, and the watcher's
  // copies (app/CopyNotifications.h) come here directly.
  void post(platform::GrowlNotification notification);
  // The click context that brings the application `identifier` to the front (borrowed): one per
  // application, made once.
  platform::Dictionary* activationContext(const std::string& identifier);
  // Runs the context's action; an unknown type or a missing context does nothing.
  void growlNotificationWasClicked(platform::Object* clickContext) override;
  // Posts the ends kept while no server could show them.
  void growlIsReady() override;
  // A copy's end a server took but did not show is kept as one no server could.
  void growlNotificationWasNotShown(const platform::GrowlNotification& notification) override;
  // Makes `iconData` the icon of the file, each file's loaded once.
  void useIconOfFile(const std::string& path);

  // --- fields ---

  // The file manager's icon as TIFF data (owned); every notification carries it.
  platform::Ref<platform::Data> iconData;
  // Shows whether access for assistive devices is on; connected by the resource, not owned.
  platform::Object* axapiMessageTextField = nullptr;
  // Shows which file managers are followed and which run; connected by the resource where it
  // has one, not owned.
  platform::Object* fileManagersTextField = nullptr;

 private:
  // Brings the window forward, activates the application, and brings the window forward again.
  void showSettingsWindow();
  void showAXAPIMessage(const char* message, platform::Color color);
  void showFileManagers();
  // A progress is stale by the time a server comes; a copy's end is not.
  void keepUnlessProgress(platform::GrowlNotification notification);

  platform::Window* window_ = nullptr;
  UnshownNotifications unshown_;
  // The file `iconData` is the icon of, and the icons loaded so far.
  std::string iconPath_;
  std::map<std::string, platform::Ref<platform::Data>> icons_;
  std::map<std::string, platform::Ref<platform::Dictionary>, std::less<>> activationContexts_;
  // What the log last said of the file managers.
  std::string fileManagersLogged_;
};
