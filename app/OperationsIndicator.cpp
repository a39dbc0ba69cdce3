#include "app/OperationsIndicator.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "accessibility/UIElement.h"
#include "app/CopyNotifications.h"
#include "app/CopyWindowParts.h"
#include "app/CopyWindowProfile.h"
#include "app/CopyWindowTitles.h"
#include "app/FileManagerWatch.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/base/AXValue.h"

using namespace platform;

namespace {

// While operations run: a toast shows a few seconds, and the next operation's end replaces it
// within a second; GTK 4 tells of neither.
constexpr double kOperationsLookSeconds = 0.25;
constexpr double kEndSettleSeconds = 0.5;

// A visitor that keeps in `found` the first element with `role` (and `title`, when given).
auto firstWith(Ref<Element>& found, const char* role, const std::string& title = "") {
  return [&found, role, title](Element* each, const String* eachRole) {
    if (!eachRole || eachRole->text() != role) return true;
    if (!title.empty()) {
      Ref<Object> text = copyValueOfExistingAttribute(str(kAXTitleAttribute), each);
      if (!as<String>(text.get()) || as<String>(text.get())->text() != title) return true;
    }
    found = Ref<Element>::retain(each);
    return false;
  };
}

// The first element below `element` with `role` (and `title`, when given).
Ref<Element> copyFirstBelow(Element* element, const char* role, const std::string& title = "") {
  Ref<Element> found;
  visitDescendantsInDocumentOrder(element, kDescendantSearchSeconds, firstWith(found, role, title));
  return found;
}

// An operation that ended short after an error shown for it failed; otherwise it was stopped.
void postStopped(FileManagerWatch& watch) {
  const std::string& failure = watch.operations().failure;
  postCopyEnd(watch.profile(), failure.empty() ? CopyEnd::Stopped : CopyEnd::Failed, failure);
}

Ref<Element> copyToastArea(const CopyWindowProfile& profile, Element* window) {
  Ref<Element> area = Ref<Element>::retain(window);
  for (std::size_t index : profile.toastAreaPath)
    if (area) area = copyIndexElementInChildren(area.get(), static_cast<std::int32_t>(index));
  return area;
}

// Whether the region is shown (its width grows from 0 as it is); false also when it went.
bool indicatorShown(Operations& operations, AXError* error) {
  Ref<Object> value;
  *error = AXUIElementCopyAttributeValue(operations.indicator.get(), str(kAXSizeAttribute), value.InitializeInto());
  CGSize size{};
  return !*error && AXValueGetValue(value.get(), &size) && size.width > 0;
}

// A toast's text, or empty while it has none.
std::string textOf(const CopyWindowProfile& profile, Element* toast) {
  Ref<Element> label = copyFirstBelow(toast, kAXStaticTextRole);
  Ref<Object> text = label ? copyValueOfExistingAttribute(str(profile.statusAttribute), label.get()) : nullptr;
  const String* string = as<String>(text.get());
  return string ? string->text() : std::string();
}

void tellToast(FileManagerWatch& watch, const std::string& text) {
  Operations& operations = watch.operations();
  const CopyWindowProfile& profile = watch.profile();
  operations.endSeen = true;
  if (!isStoppedStatusText(profile, String::create(text).get())) return postCopyEnd(profile, CopyEnd::Finished);
  // The row of the operation may still turn stopped: that is the same end.
  if (!operations.stopTold) postStopped(watch);
  operations.stopTold = true;
}

// Each toast is told once, known by its element or its text: GTK 4 makes its element anew
// as it animates, a toast may be given its text after it shows, and one may still fade while
// the next operation's comes.
void lookAtToast(FileManagerWatch& watch) {
  Operations& operations = watch.operations();
  Ref<Array> toasts =
      copyElementsInChildren(operations.toastArea.get(), str(kAXTitleAttribute), str(watch.profile().toastTitle));
  std::vector<ToldToast> shown;
  if (toasts)
    for (const Ref<Object>& toast : toasts->items())
      if (auto* element = as<Element>(toast.get()))
        if (std::string text = textOf(watch.profile(), element); !text.empty())
          shown.push_back({Ref<Element>::retain(element), std::move(text)});
  auto same = [](const ToldToast& one, const ToldToast& other) {
    return one.toast.get() == other.toast.get() || one.text == other.text;
  };
  std::erase_if(operations.toldToasts, [&](const ToldToast& told) {
    return std::none_of(shown.begin(), shown.end(), [&](const ToldToast& each) { return same(each, told); });
  });
  for (ToldToast& toast : shown) {
    if (std::any_of(operations.toldToasts.begin(), operations.toldToasts.end(),
                    [&](const ToldToast& told) { return same(told, toast); }))
      continue;
    tellToast(watch, toast.text);
    operations.toldToasts.push_back(std::move(toast));
  }
}

void closePopover(Operations& operations) {
  for (const CopyJob& job : operations.popover.jobs) removeProgressDueDate(job.status.get());
  operations.popover = ShownCopies{};
}

bool noteStop(FileManagerWatch& watch, const CopyJob& job) {
  Operations& operations = watch.operations();
  if (!isStoppedStatusText(watch.profile(), as<String>(job.lastStatus.get()))) return false;
  operations.stopShown = true;
  return true;
}

bool showsTheSame(const CopyJob& job, double fraction, const Object* status) {
  const String* before = as<String>(status);
  const String* now = as<String>(job.lastStatus.get());
  return job.fraction == fraction && before && now && before->isEqualToString(now);
}

// A row is told at its due date while what it shows changes: an ended row stays unchanged.
void lookAtRow(FileManagerWatch& watch, CopyJob& job) {
  Operations& operations = watch.operations();
  double fraction = job.fraction;
  Ref<Object> status = job.lastStatus;
  if (!readJob(watch.profile(), operations.popover.window.get(), job) || showsTheSame(job, fraction, status.get()))
    return;
  // A row seen to turn stopped is told at once: the file manager keeps it, and the region, shown
  // while the popover stays open.
  if (noteStop(watch, job)) {
    if (!operations.stopTold) postStopped(watch);
    operations.stopTold = true;
    return;
  }
  const Date* due = progressDueDate(job.status.get());
  if (!due || due->compare(*currentDate()) >= 0) return;
  postCopyProgress(watch.profile(), job);
  setProgressDueDate(job.status.get(), progressInterval());
}

void lookAtPopover(FileManagerWatch& watch) {
  Operations& operations = watch.operations();
  Ref<Element> popover =
      copyElementInChildren(operations.button.get(), str(kAXTitleAttribute), str(watch.profile().popoverTitle));
  if (popover.get() == operations.popover.window.get()) {
    if (popover)
      for (CopyJob& job : operations.popover.jobs) lookAtRow(watch, job);
    return;
  }
  closePopover(operations);
  if (!popover) return;
  operations.popover.window = popover;
  operations.popover.jobs = copyJobsOf(watch.profile(), popover.get());
  for (CopyJob& job : operations.popover.jobs) {
    if (readJob(watch.profile(), operations.popover.window.get(), job)) noteStop(watch, job);
    setProgressDueDate(job.status.get(), progressInterval() * 0.2);
  }
}

void look(FileManagerWatch& watch);
void tellHiddenEnd(FileManagerWatch& watch);

void lookLater(FileManagerWatch& watch) {
  watch.operations().timer = CFRunLoopAddTimer(kOperationsLookSeconds, [&watch] { look(watch); });
}

void look(FileManagerWatch& watch) {
  Operations& operations = watch.operations();
  const CopyWindowProfile& profile = watch.profile();
  operations.timer = 0;
  AXError error = kAXErrorSuccess;
  bool shown = indicatorShown(operations, &error);
  // Its window closed: the next window is watched instead. An operation it showed running
  // went with it, as when the file manager quits.
  if (error == kAXErrorInvalidUIElement) {
    if (operationRunsUnended(watch)) postCopyEnd(profile, CopyEnd::CutShort);
    return stopWatchingOperations(watch);
  }
  bool wasShown = operations.shown;
  if (shown && !wasShown) {
    operations.endSeen = operations.stopShown = operations.stopTold = false;
    // An error shown before its operation is how it ends.
    operations.failure = watch.takeHeldFailure();
  }
  operations.shown = shown;
  lookAtToast(watch);
  if (shown) {
    lookAtPopover(watch);
    return lookLater(watch);
  }
  closePopover(operations);
  // With its window not in front the file manager tells of the end itself, not in a toast: the
  // region's hiding is the end, a stop only when the popover showed one. It hides as
  // the file manager quits too: the end waits a moment for the process's end, or a toast.
  if (!wasShown || operations.endSeen || operations.stopTold) return;
  operations.endPending = true;
  operations.timer = CFRunLoopAddTimer(kEndSettleSeconds, [&watch] { tellHiddenEnd(watch); });
}

void tellHiddenEnd(FileManagerWatch& watch) {
  Operations& operations = watch.operations();
  operations.timer = 0;
  operations.endPending = false;
  if (!operations.endSeen && !operations.stopTold) {
    operations.endSeen = true;
    Ref<Object> role;
    bool windowStays = AXUIElementCopyAttributeValue(operations.window.get(), str(kAXRoleAttribute),
                                                     role.InitializeInto()) == kAXErrorSuccess;
    if (!windowStays || !watch.stillRuns())
      postCopyEnd(watch.profile(), CopyEnd::CutShort);
    else if (operations.stopShown || !operations.failure.empty())
      postStopped(watch);
    else
      postCopyEnd(watch.profile(), CopyEnd::Finished);
  }
  look(watch);
}

}  // namespace

namespace {

void watchIndicator(FileManagerWatch& watch, Element* window, Ref<Element> indicator) {
  Operations& operations = watch.operations();
  const CopyWindowProfile& profile = watch.profile();
  Ref<Element> button = copyFirstBelow(indicator.get(), kAXButtonRole);
  Ref<Element> toastArea = copyToastArea(profile, window);
  if (!button || !toastArea) return;
  AXError error = kAXErrorSuccess;
  operations.resized = Subscription::make(watch.observer(), indicator.get(), kAXResizedNotification, nullptr, &error);
  if (!operations.resized) return;
  // A toast comes as a change of the window's layout: its end is told as it shows.
  operations.layoutChanged = Subscription::make(watch.observer(), window, kAXLayoutChangedNotification, window, &error);
  operations.window = Ref<Element>::retain(window);
  operations.indicator = std::move(indicator);
  operations.button = std::move(button);
  operations.toastArea = std::move(toastArea);
  // A copy already running when watching starts.
  look(watch);
}

void searchIndicator(FileManagerWatch& watch) {
  Operations& operations = watch.operations();
  operations.timer = 0;
  Ref<Element> indicator;
  if (!operations.search->walk.resume(kJobSearchSliceSeconds,
                                      firstWith(indicator, kAXGroupRole, watch.profile().indicatorTitle)) &&
      currentDate()->seconds() - operations.search->started < kJobSearchSeconds) {
    operations.timer = CFRunLoopAddTimer(0, [&watch] { searchIndicator(watch); });
    return;
  }
  std::unique_ptr<IndicatorSearch> search = std::move(operations.search);
  if (indicator) watchIndicator(watch, search->window.get(), std::move(indicator));
}

}  // namespace

void watchOperationsIndicator(FileManagerWatch& watch, Element* window) {
  Operations& operations = watch.operations();
  if (operations.indicator || operations.search) return;
  operations.search = std::make_unique<IndicatorSearch>(window);
  operations.search->started = currentDate()->seconds();
  searchIndicator(watch);
}

void operationsIndicatorResized(FileManagerWatch& watch, Element* indicator) {
  Operations& operations = watch.operations();
  if (indicator != operations.indicator.get() || operations.timer) return;
  lookLater(watch);
}

bool operationsWindowChanged(FileManagerWatch& watch, const void* window) {
  if (!window || window != watch.operations().window.get()) return false;
  lookAtToast(watch);
  return true;
}

bool operationRunsUnended(FileManagerWatch& watch) {
  const Operations& operations = watch.operations();
  return (operations.shown || operations.endPending) && !operations.endSeen && !operations.stopTold;
}

void stopWatchingOperations(FileManagerWatch& watch) {
  Operations& operations = watch.operations();
  CFRunLoopCancelTimer(operations.timer);
  closePopover(operations);
  operations = Operations{};
}
