/*
 * Turns one process's accessibility notifications into looks at the copies it shows, and reports
 * copies whose window or process went away. start subscribes and follows the windows already open;
 * from then on handle routes each notification, by name and reference value, to free functions
 * that work on this object's records. Those records sit in windows_, keyed by window pointer, from
 * add until forget. Timers fire once and find their record again by key, so a pending look never
 * holds a pointer to a record that has gone.
 */
#include "app/FileManagerWatch.h"

#include <algorithm>
#include <utility>

#include "accessibility/UIElement.h"
#include "app/CopyEnds.h"
#include "app/CopyNotifications.h"
#include "app/CopyWindowLooks.h"
#include "app/CopyWindowWatcher.h"
#include "app/RequestFailures.h"
#include "platform/AXNames.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

constexpr double kRecheckSeconds = 0.5;
// A copy window named later (`namedLater`) gets its name a few seconds after it shows, and
// may ask about an error first.
constexpr double kHeldFailureSeconds = 5.0;
// A file manager that hangs costs at most this much per request.
constexpr float kFinderMessagingTimeout = 2.0f;

// Worth a log line: not a missing attribute or value (the element does not have it, or not
// yet), nor an element that went (its destruction tells the rest).
bool failed(AXError error) {
  return error != kAXErrorSuccess && error != kAXErrorNoValue && error != kAXErrorAttributeUnsupported &&
         error != kAXErrorInvalidUIElement;
}

// Undoes what a record has outside itself: its pending look and the progress due dates kept under
// its window and each job's status text. recheckTimer keeps its old number, so this is for records
// about to be erased.
void release(CopyWindow& copy) {
  CFRunLoopCancelTimer(copy.recheckTimer);
  removeProgressDueDate(copy.window.get());
  for (const CopyJob& job : copy.jobs) removeProgressDueDate(job.status.get());
}

}  // namespace

// profile_ is a reference, so the profile must outlive the watch.
FileManagerWatch::FileManagerWatch(const CopyWindowProfile& profile, pid_t pid) : profile_(profile), pid_(pid) {}

// The timer callbacks capture this, so they are cancelled before any member goes. Subscriptions
// still held by members end before observer_ does, since it is declared ahead of them and members
// are destroyed in reverse order.
FileManagerWatch::~FileManagerWatch() {
  stopPolling();
  CFRunLoopCancelTimer(heldFailureTimer_);
  stopWatchingOperations(*this);
  for (auto& [window, copy] : windows_) release(copy);
  windows_.clear();
  windowCreated_.end();
  // Detached first, so nothing the process queued is delivered afterwards.
  if (observer_) CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer_.get()), str(kCFRunLoopDefaultMode));
}

bool FileManagerWatch::start() {
  if (AXError error = AXObserverCreate(pid_, axObserverCallback, observer_.InitializeInto())) {
    logRequestFailure("AXObserverCreate", error);
    return false;
  }
  application_ = AXUIElementCreateApplication(pid_);
  // Set before the first request to the application, so reading its window list below is bounded
  // too.
  AXUIElementSetMessagingTimeout(application_.get(), kFinderMessagingTimeout);
  AXError error = kAXErrorSuccess;
  windowCreated_ =
      Subscription::make(observer_.get(), application_.get(), kAXWindowCreatedNotification, kWindowRefcon, &error);
  // A failed subscription is only logged: the windows already open are still followed, and start
  // still returns true.
  if (error) logRequestFailure("AXObserverAddNotification", error);
  CFRunLoopAddSource(AXObserverGetRunLoopSource(observer_.get()), str(kCFRunLoopDefaultMode));
  // A copy already running when watching starts announces no window of its own. What looking
  // at the windows borrows ends here, whoever starts watching.
  ReleaseScope scope;
  const char* windowsAttribute = profile_.windowsAreChildren ? kAXChildrenAttribute : kAXWindowsAttribute;
  Ref<Object> windows = copyValueOfExistingAttribute(str(windowsAttribute), application_.get());
  if (const Array* list = as<Array>(windows.get()))
    for (const Ref<Object>& window : list->items())
      if (auto* element = as<Element>(window.get())) followWindow(*this, element);
  return true;
}

// The order of the layout branches matters: the inline error test comes first because the next one
// takes every other layout change and hands its refcon on as it is.
void FileManagerWatch::handle(Element* element, const std::string& name, void* refcon) {
  if (name == kAXWindowCreatedNotification)
    followWindow(*this, element);
  else if (name == kAXResizedNotification)
    operationsIndicatorResized(*this, element);
  else if (name == kAXValueChangedNotification)
    statusChanged(*this, element, refcon);
  else if (name == kAXLayoutChangedNotification && refcon == kInlineErrorsRefcon)
    inlineErrorsChanged(*this, element);
  else if (name == kAXLayoutChangedNotification)
    layoutChanged(*this, refcon);
  else if (name == kAXUIElementDestroyedNotification && refcon == kWindowRefcon)
    windowDestroyed(*this, element);
  else if (name == kAXUIElementDestroyedNotification && refcon == kStatusTextRefcon)
    statusDestroyed(*this, element);
}

void FileManagerWatch::endedWithItsProcess() {
  // Each is told here and forgotten, so no later destruction reports it again.
  for (auto& [window, copy] : windows_) {
    if (!copy.watched()) continue;
    // A window with no job found yet still stands for one copy, so it gets one end of its own.
    if (copy.jobs.empty()) postCopyEnd(profile_, CopyEnd::CutShort);
    for (CopyJob& job : copy.jobs) tellCopyEnd(*this, job, CopyEnd::CutShort);
  }
  // An operation shown without a copy window has no record in windows_ and is told separately,
  // before stopWatchingOperations below.
  if (operationRunsUnended(*this)) postCopyEnd(profile_, CopyEnd::CutShort);
  for (auto& [window, copy] : windows_) release(copy);
  windows_.clear();
  stopWatchingOperations(*this);
}

void FileManagerWatch::suspend() {
  stopPolling();
  CFRunLoopCancelTimer(operations_.timer);
  operations_.timer = 0;
  for (auto& [window, copy] : windows_) {
    CFRunLoopCancelTimer(copy.recheckTimer);
    copy.recheckTimer = 0;
  }
  if (observer_) CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer_.get()), str(kCFRunLoopDefaultMode));
}

void FileManagerWatch::tellWhatEndedUnseen() {
  // Goes through a list of pointers instead of windows_ itself, so a record erased on the way does
  // not break the loop; erasing one entry of an unordered_map leaves pointers to the others valid.
  for (CopyWindow* copy : watched()) {
    Ref<Object> role;
    AXError error = AXUIElementCopyAttributeValue(copy->window.get(), str(kAXRoleAttribute), role.InitializeInto());
    if (error == kAXErrorSuccess) continue;  // still there: watched afresh
    if (error == kAXErrorInvalidUIElement) {
      windowDestroyed(*this, copy->window.get());
      continue;
    }
    // Any other error says nothing about the window itself, so the last reading decides: a job
    // last read at its end is told finished, any other cut short.
    if (copy->jobs.empty()) postCopyEnd(profile_, CopyEnd::CutShort);
    for (CopyJob& job : copy->jobs) tellCopyEnd(*this, job, readAtItsEnd(job) ? CopyEnd::Finished : CopyEnd::CutShort);
  }
}

bool FileManagerWatch::stillRuns() const { return runningApplicationWithProcessIdentifier(pid_).has_value(); }

// The pointer returned stays valid while other windows are added, even when the map rehashes,
// until forget or a clear drops this record.
CopyWindow* FileManagerWatch::add(Element* window) {
  auto [entry, added] = windows_.try_emplace(window);
  if (!added) return nullptr;
  entry->second.window = Ref<Element>::retain(window);
  return &entry->second;
}

CopyWindow* FileManagerWatch::find(const void* window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

std::pair<CopyWindow*, CopyJob*> FileManagerWatch::findJobWithStatus(const Element* status) {
  for (auto& [window, copy] : windows_)
    if (CopyJob* job = jobWithStatus(copy, status)) return {&copy, job};
  return {nullptr, nullptr};
}

std::vector<CopyWindow*> FileManagerWatch::watched() {
  std::vector<CopyWindow*> watched;
  for (auto& [window, copy] : windows_)
    if (copy.watched()) watched.push_back(&copy);
  return watched;
}

void FileManagerWatch::forget(const void* window) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  release(found->second);
  windows_.erase(found);
}

// Each call spends one re-check. With rechecksLeft at 3, a look that keeps asking runs three more
// times over about 1.5 seconds, and the fourth call returns false.
bool FileManagerWatch::recheckLater(CopyWindow& copy, void (*look)(FileManagerWatch& watch, CopyWindow& copy)) {
  if (copy.rechecksLeft <= 0) return false;
  --copy.rechecksLeft;
  lookLater(copy, kRecheckSeconds, look);
  return true;
}

void FileManagerWatch::lookSoon(CopyWindow& copy, void (*look)(FileManagerWatch& watch, CopyWindow& copy)) {
  lookLater(copy, 0, look);
}

void FileManagerWatch::lookLater(CopyWindow& copy, double seconds,
                                 void (*look)(FileManagerWatch& watch, CopyWindow& copy)) {
  // The window pointer is captured only as a key and never dereferenced: if the record was
  // forgotten meanwhile, find returns null and nothing is looked at.
  copy.recheckTimer = CFRunLoopAddTimer(seconds, [this, window = copy.window.get(), look] {
    if (CopyWindow* again = find(window)) {
      // Cleared before the look, which may arm the next timer and store its number here.
      again->recheckTimer = 0;
      look(*this, *again);
    }
  });
}

void FileManagerWatch::logFailure(CopyWindow& copy, const char* request, AXError error) {
  // An error that failed() passes over does not use up the window's single log line.
  if (!failed(error) || copy.failureLogged) return;
  copy.failureLogged = true;
  logRequestFailure(request, error);
}

Subscription FileManagerWatch::subscribe(CopyWindow& copy, Element* element, const char* notification, void* refcon) {
  AXError error = kAXErrorSuccess;
  Subscription made = Subscription::make(observer_.get(), element, notification, refcon, &error);
  logFailure(copy, "AXObserverAddNotification", error);
  return made;
}

// A later failure replaces the one held and starts the wait anew.
void FileManagerWatch::holdFailure(const std::string& failure) {
  heldFailure_ = failure;
  CFRunLoopCancelTimer(heldFailureTimer_);
  heldFailureTimer_ = CFRunLoopAddTimer(kHeldFailureSeconds, [this] {
    heldFailureTimer_ = 0;
    postCopyEnd(profile_, CopyEnd::Failed, takeHeldFailure());
  });
}

std::string FileManagerWatch::takeHeldFailure() {
  CFRunLoopCancelTimer(heldFailureTimer_);
  heldFailureTimer_ = 0;
  // Leaves the held text empty, so one failure is handed out only once.
  return std::exchange(heldFailure_, std::string());
}

void FileManagerWatch::armPolling() {
  // A nonzero pollTimer_ means a look is already due, so repeated calls keep a single timer.
  if (pollTimer_ || !profile_.polled) return;
  pollTimer_ = CFRunLoopAddTimer(kCopyPollSeconds, [this] {
    // Cleared first, otherwise the armPolling call below would take this spent timer for a pending
    // one and polling would stop after one look.
    pollTimer_ = 0;
    pollCopies(*this);
    // Never while idle: the last copy's end ends the looking.
    if (!watched().empty()) armPolling();
  });
}

void FileManagerWatch::stopPolling() {
  CFRunLoopCancelTimer(pollTimer_);
  pollTimer_ = 0;
}
