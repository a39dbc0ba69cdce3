// The copy-window watcher: one observer on the file manager's process.

#include "app/CopyWindowWatcher.h"

#include <cstdint>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/base/Format.h"

using namespace platform;

namespace {

constexpr const char* kFinderBundleIdentifier = "com.apple.finder";
// Reference values of the subscriptions; a status text's value changes carry its window.
void* const kWindowRefcon = reinterpret_cast<void*>(1);
void* const kStatusTextRefcon = reinterpret_cast<void*>(2);

// The window key: the low 32 bits of the window's reference, in lower-case hexadecimal.
std::string windowKey(const void* window) {
  return format("%x", {static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window))});
}

// The progress interval in seconds: the setting's low 32 bits as a signed number.
double progressInterval() {
  auto setting = static_cast<std::uint64_t>(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(setting)));
}

void scheduleProgress(const void* window, double seconds) {
  if (showMessageDateDic) showMessageDateDic->set(windowKey(window), dateWithTimeIntervalSinceNow(seconds));
}

bool isFalse(const Object* value) {
  const Number* number = asNumber(value);
  return number && number->longValue() == 0;
}

float progressOf(const Object* value) {
  if (const Number* number = asNumber(value)) return static_cast<float>(number->doubleValue());
  if (const String* text = as<String>(value)) return text->floatValue();
  return 0.0f;
}

void post(const char* name, const std::string& description) {
  if (!gTarnwickAppDelegate) return;
  Dictionary* context = gTarnwickAppDelegate->makeClickContext_dataString(str(kClickActivateProcess), str(kFinderBundleIdentifier));
  Ref<String> text = String::create(description);
  gTarnwickAppDelegate->nortifyWithGrowlWithName_title_description_clickContext(str(name), str(name), text.get(), context);
}

void windowCreated(Observer* owner, Element* window) {
  Ref<Object> title = copyValueOfExistingAttribute(str(kAXTitleAttribute), window);
  if (!title || !copyWindowTitle || !copyWindowTitle->isEqualToString(as<String>(title.get()))) return;
  Ref<Element> closeButton = copyElementInChildren(window, str(kAXSubroleAttribute), str(kAXCloseButtonSubrole));
  if (!closeButton) return;
  // Only a window whose close button is disabled is a running copy.
  if (!isFalse(copyValueOfExistingAttribute(str(kAXEnabledAttribute), closeButton.get()).get())) return;
  AXObserverAddNotification(owner, window, str(kAXUIElementDestroyedNotification), kWindowRefcon);
  Ref<Element> scrollArea = copyElementInChildren(window, str(kAXRoleAttribute), str(kAXScrollAreaRole));
  if (!scrollArea) return;
  Ref<Array> texts = copyElementsInChildren(scrollArea.get(), str(kAXRoleAttribute), str(kAXStaticTextRole));
  if (!texts || texts->count() < 2) return;
  Element* status = as<Element>(texts->at(1));
  AXObserverAddNotification(owner, status, str(kAXValueChangedNotification), window);
  AXObserverAddNotification(owner, status, str(kAXUIElementDestroyedNotification), kStatusTextRefcon);
  scheduleProgress(window, progressInterval() * 0.2);
}

void statusChanged(Element* status, const void* window) {
  // Before the due date this costs no platform request at all.
  const Date* due = showMessageDateDic ? as<Date>(showMessageDateDic->get(windowKey(window))) : nullptr;
  if (!due || due->compare(*currentDate()) >= 0) return;
  auto* statusWindow = as<Element>(UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXWindowAttribute), status));
  Ref<Element> scrollArea = copyElementInChildren(statusWindow, str(kAXRoleAttribute), str(kAXScrollAreaRole));
  if (!scrollArea) return;
  Ref<Element> indicator =
      copyElementInChildren(scrollArea.get(), str(kAXRoleAttribute), str(kAXProgressIndicatorRole));
  if (!indicator) return;
  Object* progress = UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXValueAttribute), indicator.get());
  Object* text = UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXValueAttribute), status);
  post(kFileCopyProgressNotification, format("%.0f%%\n%@", {static_cast<double>(progressOf(progress)) * 100.0, text}));
  scheduleProgress(window, progressInterval());
}

void elementDestroyed(Observer* owner, Element* element, void* refcon) {
  AXObserverRemoveNotification(owner, element, str(kAXUIElementDestroyedNotification));
  if (refcon == kStatusTextRefcon) {
    AXObserverRemoveNotification(owner, element, str(kAXValueChangedNotification));
    return;
  }
  if (refcon == kWindowRefcon) post(kFileCopyCompleteNotification, "");
}

}  // namespace

void axObserverCallback(Observer* owner, Element* element, String* notification, void* refcon) {
  if (!notification) return;
  const std::string& name = notification->text();
  if (name == kAXWindowCreatedNotification)
    windowCreated(owner, element);
  else if (name == kAXValueChangedNotification)
    statusChanged(element, refcon);
  else if (name == kAXUIElementDestroyedNotification)
    elementDestroyed(owner, element, refcon);
}

void TarnwickAppDelegate::setup_axObserverCallback() {
  std::vector<RunningApplication> finders = runningApplicationsWithBundleIdentifier(str(kFinderBundleIdentifier));
  pid = finders.empty() ? -1 : finders.front().processIdentifier;
  if (pid == -1) return;
  if (AXError error = AXObserverCreate(pid, axObserverCallback, observer.InitializeInto())) {
    NSLog("AXObserverCreate Error %d", {error});
    pid = -1;  // idle, as when no file manager runs
    return;
  }
  appElement = AXUIElementCreateApplication(pid);
  AXObserverAddNotification(observer.get(), appElement.get(), str(kAXWindowCreatedNotification), kWindowRefcon);
  CFRunLoopAddSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
}

void TarnwickAppDelegate::removeAXObserverCallback() {
  if (observer) {
    if (appElement) AXObserverRemoveNotification(observer.get(), appElement.get(), str(kAXWindowCreatedNotification));
    // Detached first, so nothing the old process queued is delivered afterwards.
    CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
    observer.reset();
  }
  appElement.reset();
  pid = -1;
}

void TarnwickAppDelegate::didLaunchApplication(const Dictionary* userInfo) {
  const String* bundleIdentifier = userInfo ? as<String>(userInfo->get("NSApplicationBundleIdentifier")) : nullptr;
  if (!bundleIdentifier || bundleIdentifier->text() != kFinderBundleIdentifier) return;
  removeAXObserverCallback();
  setup_axObserverCallback();
}
