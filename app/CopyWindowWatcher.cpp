// The copy-window watcher: one observer on the file manager's process.

#include "app/CopyWindowWatcher.h"

#include <algorithm>
#include <cstdint>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "app/CopyNotifications.h"
#include "app/CopyWindowParts.h"
#include "app/CopyWindowProfile.h"
#include "app/CopyWindowTitles.h"
#include "app/CopyWindows.h"
#include "app/Globals.h"
#include "app/OperationsIndicator.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

// Reference values of the subscriptions; a status text's value changes carry its window.
void* const kWindowRefcon = reinterpret_cast<void*>(1);
void* const kStatusTextRefcon = reinterpret_cast<void*>(2);
// A copy whose progress was last read short of this did not finish.
constexpr double kFinishedFraction = 0.99;
// A file manager that hangs costs at most this much per request.
constexpr float kFinderMessagingTimeout = 2.0f;

bool isFalse(const Object* value) {
  const Number* number = asNumber(value);
  return number && number->longValue() == 0;
}

const CopyWindowProfile& profile() { return watchedProfile(); }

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

Look watchEnd(CopyWindow& copy) {
  if (!subscribe(copy, copy.window.get(), kAXUIElementDestroyedNotification, kWindowRefcon)) return Look::NotYet;
  copy.watched = true;
  return Look::Complete;
}

// Reads an attribute of the window; false when the window went.
bool readWindowAttribute(CopyWindow& copy, const char* attribute, Ref<Object>* value) {
  AXError error = AXUIElementCopyAttributeValue(copy.window.get(), str(attribute), value->InitializeInto());
  if (error == kAXErrorInvalidUIElement) return false;
  if (failed(error)) logCopyWindowFailure(copy, "AXUIElementCopyAttributeValue", error);
  return true;
}

// A window of a profile that names its role is one only with that role.
Look lookAtRole(CopyWindow& copy) {
  if (profile().role.empty()) return Look::Complete;
  Ref<Object> role;
  if (!readWindowAttribute(copy, kAXRoleAttribute, &role)) return Look::Gone;
  const String* text = as<String>(role.get());
  if (!text) return Look::NotYet;
  return text->text() == profile().role ? Look::Complete : Look::NotACopy;
}

Look lookAtTitleAndCloseButton(CopyWindow& copy) {
  Element* window = copy.window.get();
  if (Look look = lookAtRole(copy); look != Look::Complete) return look;
  Ref<Object> title;
  if (!readWindowAttribute(copy, kAXTitleAttribute, &title)) return Look::Gone;
  const String* text = as<String>(title.get());
  if (!text || text->length() == 0) return Look::NotYet;  // a window is often titled after it appears
  if (!isCopyWindowTitle(profile(), text)) return profile().namedLater ? Look::NotYet : Look::NotACopy;
  if (profile().guard != CopyWindowGuard::CloseButtonDisabled) return watchEnd(copy);
  Ref<Element> closeButton = copyElementInChildren(window, str(kAXSubroleAttribute), str(kAXCloseButtonSubrole));
  if (!closeButton) return Look::NotYet;
  // Only a window whose close button is disabled is a running copy.
  if (!isFalse(copyValueOfExistingAttribute(str(kAXEnabledAttribute), closeButton.get()).get())) return Look::NotACopy;
  return watchEnd(copy);
}

// A file manager whose end of a copy is told by what was last read is read at every change.
bool readsEveryChange() { return profile().ending != CopyEnding::WindowGoes; }

bool multipleJobs() { return profile().layout != CopyWindowLayout::ScrollAreaStatusLine; }

// A window of one copy has one due date; in a window of several, each job has its own.
const void* dueDateOwner(const CopyWindow& copy, const CopyJob& job) {
  return multipleJobs() ? static_cast<const void*>(job.status.get()) : copy.window.get();
}

bool subscribeStatus(CopyWindow& copy, CopyJob& job) {
  if (!subscribe(copy, job.status.get(), kAXValueChangedNotification, copy.window.get()) ||
      !subscribe(copy, job.status.get(), kAXUIElementDestroyedNotification, kStatusTextRefcon))
    return false;
  setProgressDueDate(dueDateOwner(copy, job), progressInterval() * 0.2);
  return true;
}

Look lookAtStatusLine(CopyWindow& copy) {
  Element* window = copy.window.get();
  Ref<Element> scrollArea = copyElementInChildren(window, str(kAXRoleAttribute), str(kAXScrollAreaRole));
  if (!scrollArea) return Look::NotYet;
  Ref<Array> texts = copyElementsInChildren(scrollArea.get(), str(kAXRoleAttribute), str(kAXStaticTextRole));
  if (!texts || texts->count() < 2) return Look::NotYet;
  copy.jobs.assign(1, CopyJob{});
  copy.jobs.front().status = Ref<Element>::retain(as<Element>(texts->at(1)));
  return subscribeStatus(copy, copy.jobs.front()) ? Look::Complete : Look::NotYet;
}

void armPolling();

Look lookAtJobs(CopyWindow& copy) {
  std::vector<CopyJob> jobs = copyJobsOf(profile(), copy.window.get());
  if (jobs.empty()) return Look::NotYet;
  copy.jobs = std::move(jobs);
  for (CopyJob& job : copy.jobs) {
    if (!subscribeStatus(copy, job)) return Look::NotYet;
    // Where the end is told by what was last read, a job is read from the start.
    if (readsEveryChange()) readJob(profile(), copy, job);
  }
  armPolling();
  return Look::Complete;
}

Look lookAtParts(CopyWindow& copy) {
  if (!copy.watched) {
    Look look = lookAtTitleAndCloseButton(copy);
    if (look != Look::Complete) return look;
  }
  return multipleJobs() ? lookAtJobs(copy) : lookAtStatusLine(copy);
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

// A file manager without copy windows shows its copies in its main window.
void followWindow(Element* window) {
  if (profile().layout == CopyWindowLayout::OperationsPopover)
    watchOperationsIndicator(window);
  else
    follow(window);
}

void reportProgress(CopyWindow& copy, CopyJob& job) {
  if (readsEveryChange() && !readJob(profile(), copy, job)) return;
  // Before the due date, a file manager whose end is its window's going costs no platform
  // request at all.
  const void* owner = dueDateOwner(copy, job);
  const Date* due = progressDueDate(owner);
  if (!due || due->compare(*currentDate()) >= 0) return;
  if (!readsEveryChange() && !readJob(profile(), copy, job)) return;
  postCopyProgress(job);
  setProgressDueDate(owner, progressInterval());
}

void statusChanged(Element* status, const void* window) {
  CopyWindow* copy = copyWindowOf(window);
  if (!copy) return;
  if (CopyJob* job = jobWithStatus(*copy, status)) reportProgress(*copy, *job);
}

std::uint64_t pollTimer = 0;
// The timer belongs to the run loop of the backend that armed it.
const BackendLifetime::Reset pollTimerReset([] { pollTimer = 0; });

void poll() {
  pollTimer = 0;
  std::vector<CopyWindow*> watched = watchedCopyWindows();
  for (CopyWindow* copy : watched)
    for (std::size_t job = 0; job < copy->jobs.size(); ++job) reportProgress(*copy, copy->jobs[job]);
  // Never while idle: the last copy's end ends the looking.
  if (!watched.empty()) armPolling();
}

void armPolling() {
  if (pollTimer || !profile().polled) return;
  pollTimer = CFRunLoopAddTimer(kCopyPollSeconds, poll);
}

void stopPolling() {
  CFRunLoopCancelTimer(pollTimer);
  pollTimer = 0;
}

void unsubscribeStatus(Observer* owner, Element* status) {
  AXObserverRemoveNotification(owner, status, str(kAXUIElementDestroyedNotification));
  AXObserverRemoveNotification(owner, status, str(kAXValueChangedNotification));
}

bool finderStillRuns() { return runningApplicationWithProcessIdentifier(pid).has_value(); }

// A file manager moves its bar in steps and the last one before the end can be missed: a
// copy last read more than two of its steps short of the end did not finish.
bool shortOfTheEnd(const CopyJob& job) {
  return job.fraction >= 0 && job.fraction < kFinishedFraction && 1 - job.fraction > 2 * job.largestStep;
}

// A copy that went with its process was cut short; otherwise the profile tells.
void postEnd(const CopyJob* job) {
  if (!finderStillRuns()) return postCopyCutShort();
  bool stopped = false;
  if (job && profile().ending == CopyEnding::LastStatus)
    stopped = isStoppedStatusText(profile(), as<String>(job->lastStatus.get()));
  else if (job && (profile().ending == CopyEnding::LastProgress || profile().ending == CopyEnding::StopButtonDisabled))
    stopped = job->stopped || shortOfTheEnd(*job);
  if (stopped)
    postCopyCancelled();
  else
    postCopyComplete();
}

void windowDestroyed(Observer* owner, Element* window) {
  // A window seen to go once already, or never watched, has nothing left to report.
  CopyWindow* copy = copyWindowOf(window);
  if (!copy || !copy->watched) return;
  AXObserverRemoveNotification(owner, window, str(kAXUIElementDestroyedNotification));
  for (const CopyJob& job : copy->jobs)
    if (job.status) unsubscribeStatus(owner, job.status.get());
  std::vector<CopyJob> jobs = std::move(copy->jobs);
  forgetCopyWindow(window);
  if (jobs.empty()) return postEnd(nullptr);
  for (const CopyJob& job : jobs) postEnd(&job);
}

// In a window of several copies, each copy's end is told as its part goes, the last as the
// window goes.
void statusDestroyed(Observer* owner, Element* status) {
  CopyWindow* copy = copyWindowWithStatus(status);
  if (!copy) return;
  unsubscribeStatus(owner, status);
  auto job = std::find_if(copy->jobs.begin(), copy->jobs.end(),
                          [&](const CopyJob& each) { return each.status.get() == status; });
  if (multipleJobs() && copy->jobs.size() == 1) return;
  CopyJob ended = std::move(*job);
  copy->jobs.erase(job);
  if (!multipleJobs()) return;
  removeProgressDueDate(ended.status.get());
  postEnd(&ended);
}

}  // namespace

void axObserverCallback(Observer* owner, Element* element, String* notification, void* refcon) {
  // What an observer let go of queued, or delivers late, is no longer the watcher's business.
  if (!notification || !owner || owner != observer.get()) return;
  const std::string& name = notification->text();
  if (name == kAXWindowCreatedNotification)
    followWindow(element);
  else if (name == kAXResizedNotification)
    operationsIndicatorResized(element);
  else if (name == kAXValueChangedNotification)
    statusChanged(element, refcon);
  else if (name == kAXUIElementDestroyedNotification && refcon == kWindowRefcon)
    windowDestroyed(owner, element);
  else if (name == kAXUIElementDestroyedNotification && refcon == kStatusTextRefcon)
    statusDestroyed(owner, element);
}

void TarnwickAppDelegate::setup_axObserverCallback() {
  ChosenProfile chosen = chooseCopyWindowProfile();
  pid = chosen.pid;
  if (pid == -1) return;
  copyWindowProfile = chosen.profile;
  useIconOfFile(copyWindowProfile->iconPath);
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
  const char* windowsAttribute = profile().windowsAreChildren ? kAXChildrenAttribute : kAXWindowsAttribute;
  Ref<Object> windows = copyValueOfExistingAttribute(str(windowsAttribute), appElement.get());
  if (const Array* list = as<Array>(windows.get()))
    for (const Ref<Object>& window : list->items())
      if (auto* element = as<Element>(window.get())) followWindow(element);
}

void TarnwickAppDelegate::removeAXObserverCallback() {
  forgetAllCopyWindows();
  stopPolling();
  stopWatchingOperations();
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
  for (const CopyWindow* copy : watchedCopyWindows())
    for (std::size_t jobs = std::max<std::size_t>(copy->jobs.size(), 1); jobs > 0; --jobs) postCopyCutShort();
  if (operationRunsUnended()) postCopyCutShort();
  removeAXObserverCallback();
}

void TarnwickAppDelegate::didLaunchApplication(const Dictionary* userInfo) {
  const String* bundleIdentifier = userInfo ? as<String>(userInfo->get("NSApplicationBundleIdentifier")) : nullptr;
  if (!bundleIdentifier || !isCopyWindowProfileApplication(bundleIdentifier->text())) return;
  // Another file manager's launch changes nothing while the one watched stays the first choice.
  if (observer && copyWindowProfile) {
    const auto& watched = copyWindowProfile->applicationIdentifiers;
    ChosenProfile chosen;
    if (std::find(watched.begin(), watched.end(), bundleIdentifier->text()) == watched.end() &&
        (chosen = chooseCopyWindowProfile()).profile == copyWindowProfile && chosen.pid == pid)
      return;
  }
  // The launch can be told before the old process's end.
  if (observer && !finderStillRuns()) stopWatchingEndedFinder();
  removeAXObserverCallback();
  setup_axObserverCallback();
}

void TarnwickAppDelegate::didTerminateApplication(const Dictionary* userInfo) {
  const Number* ended = userInfo ? asNumber(userInfo->get("NSApplicationProcessIdentifier")) : nullptr;
  if (observer && ended && ended->longValue() == pid) stopWatchingEndedFinder();
}
