// The copy-window watcher: an observer on each running file manager's process.

#include "app/CopyWindowWatcher.h"

#include "app/CopyWatcher.h"
#include "app/CopyWindowProfile.h"
#include "app/TarnwickAppDelegate.h"

using namespace platform;

void axObserverCallback(Observer* owner, Element* element, String* notification, void* refcon) {
  // What an observer let go of queued, or delivers late, is no longer the watcher's business.
  if (!notification) return;
  if (FileManagerWatch* watch = copyWatcher().withObserver(owner)) watch->handle(element, notification->text(), refcon);
}

void TarnwickAppDelegate::setup_axObserverCallback() { copyWatcher().watchRunning(); }

void TarnwickAppDelegate::removeAXObserverCallback() { copyWatcher().stopAll(); }

void TarnwickAppDelegate::didLaunchApplication(const Dictionary* userInfo) {
  const String* bundleIdentifier = userInfo ? as<String>(userInfo->get("NSApplicationBundleIdentifier")) : nullptr;
  if (!bundleIdentifier || !isCopyWindowProfileApplication(bundleIdentifier->text())) return;
  // The launch can be told before the old process's end.
  copyWatcher().launched(bundleIdentifier->text());
}

void TarnwickAppDelegate::didTerminateApplication(const Dictionary* userInfo) {
  const Number* ended = userInfo ? asNumber(userInfo->get("NSApplicationProcessIdentifier")) : nullptr;
  if (ended) copyWatcher().ended(static_cast<pid_t>(ended->longValue()));
}
