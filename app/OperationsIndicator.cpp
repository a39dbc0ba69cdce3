#include "app/OperationsIndicator.h"

#include <cstdint>
#include <utility>

#include "accessibility/UIElement.h"
#include "app/CopyNotifications.h"
#include "app/CopyWindowParts.h"
#include "app/CopyWindowProfile.h"
#include "app/CopyWindowTitles.h"
#include "app/Globals.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/Service.h"
#include "platform/base/AXValue.h"

using namespace platform;

namespace {

struct Operations {
  Ref<Element> indicator;
  // The button whose child the popover is while open.
  Ref<Element> button;
  // Where toasts appear.
  Ref<Element> toastArea;
  // The toast reported last: a toast stays a few seconds.
  Ref<Element> lastToast;
  // The popover while open, its rows as jobs.
  CopyWindow popover;
  bool shown = false;
  bool endSeen = false;
  // A row of the popover last read as stopped.
  bool stopShown = false;
  // A row was seen to turn stopped, and that was told.
  bool stopTold = false;
  std::uint64_t timer = 0;
};

Operations operations;
// What it holds belongs to the backend that made it.
const BackendLifetime::Reset operationsReset([] { operations = Operations{}; });

const CopyWindowProfile& profile() { return watchedProfile(); }

// The first element below `element` with `role` (and `title`, when given).
Ref<Element> copyFirstBelow(Element* element, const char* role, const std::string& title = "") {
  Ref<Element> found;
  visitDescendantsInDocumentOrder(element, kDescendantSearchBudget, [&](Element* each, const String* eachRole) {
    if (!eachRole || eachRole->text() != role) return true;
    if (!title.empty()) {
      Ref<Object> text = copyValueOfExistingAttribute(str(kAXTitleAttribute), each);
      if (!as<String>(text.get()) || as<String>(text.get())->text() != title) return true;
    }
    found = Ref<Element>::retain(each);
    return false;
  });
  return found;
}

Ref<Element> copyToastArea(Element* window) {
  Ref<Element> area = Ref<Element>::retain(window);
  for (std::size_t index : profile().toastAreaPath)
    if (area) area = copyIndexElementInChildren(area.get(), static_cast<std::int32_t>(index));
  return area;
}

// Whether the region is shown (its width grows from 0 as it is); false also when it went.
bool indicatorShown(AXError* error) {
  Ref<Object> value;
  *error = AXUIElementCopyAttributeValue(operations.indicator.get(), str(kAXSizeAttribute), value.InitializeInto());
  CGSize size{};
  return !*error && AXValueGetValue(value.get(), &size) && size.width > 0;
}

void lookAtToast() {
  Ref<Element> toast =
      copyElementInChildren(operations.toastArea.get(), str(kAXTitleAttribute), str(profile().toastTitle));
  if (!toast || toast.get() == operations.lastToast.get()) return;
  operations.lastToast = toast;
  Ref<Element> label = copyFirstBelow(toast.get(), kAXStaticTextRole);
  if (!label) return;
  operations.endSeen = true;
  Ref<Object> text = copyValueOfExistingAttribute(str(profile().statusAttribute), label.get());
  if (!isStoppedStatusText(profile(), as<String>(text.get())))
    postCopyComplete();
  else if (!operations.stopTold)
    postCopyCancelled();
}

void closePopover() {
  for (const CopyJob& job : operations.popover.jobs) removeProgressDueDate(job.status.get());
  operations.popover = CopyWindow{};
}

bool noteStop(const CopyJob& job) {
  if (!isStoppedStatusText(profile(), as<String>(job.lastStatus.get()))) return false;
  operations.stopShown = true;
  return true;
}

bool showsTheSame(const CopyJob& job, double fraction, const Object* status) {
  const String* before = as<String>(status);
  const String* now = as<String>(job.lastStatus.get());
  return job.fraction == fraction && before && now && before->isEqualToString(now);
}

// A row is told at its due date while what it shows changes: an ended row stays unchanged.
void lookAtRow(CopyJob& job) {
  double fraction = job.fraction;
  Ref<Object> status = job.lastStatus;
  if (!readJob(profile(), operations.popover, job) || showsTheSame(job, fraction, status.get())) return;
  // A row seen to turn stopped is told at once: nautilus keeps it, and the region, shown
  // while the popover stays open.
  if (noteStop(job)) {
    if (!operations.stopTold) postCopyCancelled();
    operations.stopTold = true;
    return;
  }
  const Date* due = progressDueDate(job.status.get());
  if (!due || due->compare(*currentDate()) >= 0) return;
  postCopyProgress(job);
  setProgressDueDate(job.status.get(), progressInterval());
}

void lookAtPopover() {
  Ref<Element> popover =
      copyElementInChildren(operations.button.get(), str(kAXTitleAttribute), str(profile().popoverTitle));
  if (popover.get() == operations.popover.window.get()) {
    if (popover)
      for (CopyJob& job : operations.popover.jobs) lookAtRow(job);
    return;
  }
  closePopover();
  if (!popover) return;
  operations.popover.window = popover;
  operations.popover.jobs = copyJobsOf(profile(), popover.get());
  for (CopyJob& job : operations.popover.jobs) {
    if (readJob(profile(), operations.popover, job)) noteStop(job);
    setProgressDueDate(job.status.get(), progressInterval() * 0.2);
  }
}

void look() {
  operations.timer = 0;
  AXError error = kAXErrorSuccess;
  bool shown = indicatorShown(&error);
  // Its window closed: the next window is watched instead.
  if (error == kAXErrorInvalidUIElement) return stopWatchingOperations();
  bool wasShown = operations.shown;
  if (shown && !wasShown) operations.endSeen = operations.stopShown = operations.stopTold = false;
  operations.shown = shown;
  lookAtToast();
  if (shown) {
    lookAtPopover();
    operations.timer = CFRunLoopAddTimer(kCopyPollSeconds, look);
    return;
  }
  closePopover();
  // With its window not in front nautilus tells of the end itself, not in a toast: the
  // region's hiding is the end, a stop only when the popover showed one.
  if (!wasShown || operations.endSeen || operations.stopTold) return;
  operations.endSeen = true;
  if (operations.stopShown)
    postCopyCancelled();
  else
    postCopyComplete();
}

}  // namespace

void watchOperationsIndicator(Element* window) {
  if (operations.indicator) return;
  Ref<Element> indicator = copyFirstBelow(window, kAXGroupRole, profile().indicatorTitle);
  Ref<Element> button = indicator ? copyFirstBelow(indicator.get(), kAXButtonRole) : nullptr;
  Ref<Element> toastArea = copyToastArea(window);
  if (!button || !toastArea ||
      AXObserverAddNotification(observer.get(), indicator.get(), str(kAXResizedNotification), nullptr))
    return;
  operations.indicator = std::move(indicator);
  operations.button = std::move(button);
  operations.toastArea = std::move(toastArea);
  // A copy already running when watching starts.
  look();
}

void operationsIndicatorResized(Element* indicator) {
  if (indicator != operations.indicator.get() || operations.timer) return;
  operations.timer = CFRunLoopAddTimer(kCopyPollSeconds, look);
}

bool operationRunsUnended() { return operations.shown && !operations.endSeen && !operations.stopTold; }

void stopWatchingOperations() {
  CFRunLoopCancelTimer(operations.timer);
  closePopover();
  if (operations.indicator && observer)
    AXObserverRemoveNotification(observer.get(), operations.indicator.get(), str(kAXResizedNotification));
  operations = Operations{};
}
