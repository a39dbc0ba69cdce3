// The copy-window watcher: one observer on the file manager's process.

#include "app/CopyWindowWatcher.h"

#include <cstdint>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "app/CopyWindows.h"
#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/base/Format.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

constexpr const char* kFinderBundleIdentifier = "com.apple.finder";
// Reference values of the subscriptions; a status text's value changes carry its window.
void* const kWindowRefcon = reinterpret_cast<void*>(1);
void* const kStatusTextRefcon = reinterpret_cast<void*>(2);
constexpr const char* kFileCopyStoppedDescription = "The file manager quit before the copy finished.";
// A file manager that hangs costs at most this much per request.
constexpr float kFinderMessagingTimeout = 2.0f;

// The progress interval in seconds: the setting's low 32 bits as a signed number.
double progressInterval() {
  auto setting = static_cast<std::uint64_t>(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(setting)));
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

// What one look at a window's parts found.
enum class Look { Complete, NotYet, NotACopy, Gone };

// Worth a log line: not a missing attribute or value (the element does not have it, or not
// yet), nor an element that went (its destruction tells the rest).
bool failed(AXError error) {
  return error != kAXErrorSuccess && error != kAXErrorNoValue && error != kAXErrorAttributeUnsupported &&
         error != kAXErrorInvalidUIElement;
}

// A subscription that exists already is as good as a new one.
bool subscribe(CopyWindow& copy, Element* element, const char* notification, void* refcon) {
  AXError error = AXObserverAddNotification(observer.get(), element, str(notification), refcon);
  if (error == kAXErrorSuccess || error == kAXErrorNotificationAlreadyRegistered) return true;
  if (failed(error)) logCopyWindowFailure(copy, "AXObserverAddNotification", error);
  return false;
}

Look lookAtTitleAndCloseButton(CopyWindow& copy) {
  Element* window = copy.window.get();
  Ref<Object> title;
  AXError error = AXUIElementCopyAttributeValue(window, str(kAXTitleAttribute), title.InitializeInto());
  if (error == kAXErrorInvalidUIElement) return Look::Gone;
  if (failed(error)) logCopyWindowFailure(copy, "AXUIElementCopyAttributeValue", error);
  const String* text = as<String>(title.get());
  if (!text || text->length() == 0) return Look::NotYet;  // a window is often titled after it appears
  if (!copyWindowTitle || !copyWindowTitle->isEqualToString(text)) return Look::NotACopy;
  Ref<Element> closeButton = copyElementInChildren(window, str(kAXSubroleAttribute), str(kAXCloseButtonSubrole));
  if (!closeButton) return Look::NotYet;
  // Only a window whose close button is disabled is a running copy.
  if (!isFalse(copyValueOfExistingAttribute(str(kAXEnabledAttribute), closeButton.get()).get())) return Look::NotACopy;
  if (!subscribe(copy, window, kAXUIElementDestroyedNotification, kWindowRefcon)) return Look::NotYet;
  copy.watched = true;
  return Look::Complete;
}

Look lookAtStatusLine(CopyWindow& copy) {
  Element* window = copy.window.get();
  Ref<Element> scrollArea = copyElementInChildren(window, str(kAXRoleAttribute), str(kAXScrollAreaRole));
  if (!scrollArea) return Look::NotYet;
  Ref<Array> texts = copyElementsInChildren(scrollArea.get(), str(kAXRoleAttribute), str(kAXStaticTextRole));
  if (!texts || texts->count() < 2) return Look::NotYet;
  copy.status = Ref<Element>::retain(as<Element>(texts->at(1)));
  if (!subscribe(copy, copy.status.get(), kAXValueChangedNotification, window) ||
      !subscribe(copy, copy.status.get(), kAXUIElementDestroyedNotification, kStatusTextRefcon))
    return Look::NotYet;
  setProgressDueDate(window, progressInterval() * 0.2);
  return Look::Complete;
}

Look lookAtParts(CopyWindow& copy) {
  if (!copy.watched) {
    Look look = lookAtTitleAndCloseButton(copy);
    if (look != Look::Complete) return look;
  }
  return lookAtStatusLine(copy);
}

// A part not there yet is looked for again later; a window that is not a running copy, or
// whose parts never come, is forgotten, unless its end is watched for already.
void lookAt(CopyWindow& copy) {
  Look look = lookAtParts(copy);
  if (look == Look::Complete || copy.watched) {
    if (look == Look::NotYet) recheckCopyWindowLater(copy, lookAt);
    return;
  }
  if (look != Look::NotYet || !recheckCopyWindowLater(copy, lookAt)) forgetCopyWindow(copy.window.get());
}

// A window that is followed already keeps its subscriptions and its due date.
void follow(Element* window) {
  if (CopyWindow* copy = addCopyWindow(window)) lookAt(*copy);
}

void statusChanged(Element* status, const void* window) {
  // Before the due date, and for a status line the watcher does not follow, this costs no
  // platform request at all.
  const CopyWindow* copy = copyWindowOf(window);
  if (!copy || copy->status.get() != status) return;
  const Date* due = progressDueDate(window);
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
  setProgressDueDate(window, progressInterval());
}

void unsubscribeStatus(Observer* owner, Element* status) {
  AXObserverRemoveNotification(owner, status, str(kAXUIElementDestroyedNotification));
  AXObserverRemoveNotification(owner, status, str(kAXValueChangedNotification));
}

bool finderStillRuns() { return runningApplicationWithProcessIdentifier(pid).has_value(); }

void postStopped() { post(kFileCopyStoppedNotification, kFileCopyStoppedDescription); }

void windowDestroyed(Observer* owner, Element* window) {
  // A window seen to go once already, or never watched, has nothing left to report.
  CopyWindow* copy = copyWindowOf(window);
  if (!copy || !copy->watched) return;
  AXObserverRemoveNotification(owner, window, str(kAXUIElementDestroyedNotification));
  if (copy->status) unsubscribeStatus(owner, copy->status.get());
  forgetCopyWindow(window);
  // A window that goes with its process is a copy cut short, not a finished one.
  if (finderStillRuns())
    post(kFileCopyCompleteNotification, "");
  else
    postStopped();
}

void statusDestroyed(Observer* owner, Element* status) {
  CopyWindow* copy = copyWindowWithStatus(status);
  if (!copy) return;
  unsubscribeStatus(owner, status);
  copy->status.reset();
}

}  // namespace

void axObserverCallback(Observer* owner, Element* element, String* notification, void* refcon) {
  // What an observer let go of queued, or delivers late, is no longer the watcher's business.
  if (!notification || !owner || owner != observer.get()) return;
  const std::string& name = notification->text();
  if (name == kAXWindowCreatedNotification)
    follow(element);
  else if (name == kAXValueChangedNotification)
    statusChanged(element, refcon);
  else if (name == kAXUIElementDestroyedNotification && refcon == kWindowRefcon)
    windowDestroyed(owner, element);
  else if (name == kAXUIElementDestroyedNotification && refcon == kStatusTextRefcon)
    statusDestroyed(owner, element);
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
  AXUIElementSetMessagingTimeout(appElement.get(), kFinderMessagingTimeout);
  if (AXError error =
          AXObserverAddNotification(observer.get(), appElement.get(), str(kAXWindowCreatedNotification), kWindowRefcon))
    NSLog("AXObserverAddNotification Error %d", {error});
  CFRunLoopAddSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
  // A copy already running when watching starts announces no window of its own. What looking
  // at the windows borrows ends here, whoever starts watching.
  ReleaseScope scope;
  Ref<Object> windows = copyValueOfExistingAttribute(str(kAXWindowsAttribute), appElement.get());
  if (const Array* list = as<Array>(windows.get()))
    for (const Ref<Object>& window : list->items())
      if (auto* element = as<Element>(window.get())) follow(element);
}

void TarnwickAppDelegate::removeAXObserverCallback() {
  forgetAllCopyWindows();
  if (observer) {
    if (appElement) AXObserverRemoveNotification(observer.get(), appElement.get(), str(kAXWindowCreatedNotification));
    // Detached first, so nothing the old process queued is delivered afterwards.
    CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
    observer.reset();
  }
  appElement.reset();
  pid = -1;
}

void TarnwickAppDelegate::stopWatchingEndedFinder() {
  // A process that ended without telling of its windows took their copies with it. Each is
  // forgotten here, so no later destruction or relaunch reports it again.
  for (std::size_t watched = watchedCopyWindowCount(); watched > 0; --watched) postStopped();
  removeAXObserverCallback();
}

void TarnwickAppDelegate::didLaunchApplication(const Dictionary* userInfo) {
  const String* bundleIdentifier = userInfo ? as<String>(userInfo->get("NSApplicationBundleIdentifier")) : nullptr;
  if (!bundleIdentifier || bundleIdentifier->text() != kFinderBundleIdentifier) return;
  // The launch can be told before the old process's end.
  if (observer && !finderStillRuns()) stopWatchingEndedFinder();
  removeAXObserverCallback();
  setup_axObserverCallback();
}

void TarnwickAppDelegate::didTerminateApplication(const Dictionary* userInfo) {
  const Number* ended = userInfo ? asNumber(userInfo->get("NSApplicationProcessIdentifier")) : nullptr;
  if (observer && ended && ended->longValue() == pid) stopWatchingEndedFinder();
}
