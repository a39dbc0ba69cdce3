#include "app/CopyWindowLooks.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "accessibility/UIElement.h"
#include "app/CopyEnds.h"
#include "app/CopyNotifications.h"
#include "app/CopyWindowParts.h"
#include "app/CopyWindowTitles.h"
#include "app/ErrorDialogs.h"
#include "app/FileManagerWatch.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"

using namespace platform;

namespace {

bool isFalse(const Object* value) {
  const Number* number = asNumber(value);
  return number && number->longValue() == 0;
}

// What one look at a window's parts found; Searching: the search for its jobs goes on at the
// next turn of the main loop.
enum class Look { Complete, NotYet, NotACopy, Gone, Searching };

bool multipleJobs(const FileManagerWatch& watch) {
  return watch.profile().layout != CopyWindowLayout::ScrollAreaStatusLine;
}

// A file manager whose end of a copy is told by what was last read is read at every change.
bool readsEveryChange(const FileManagerWatch& watch) { return watch.profile().ending != CopyEnding::WindowGoes; }

// Where the last status alone tells the end, a change before its post is due reads the
// status, which came with the change's own events, and the bar waits for the post; a job
// that failed is read whole, since its bar tells whether it finished after all.
bool readsAllOfEachChange(const FileManagerWatch& watch, const CopyJob& job) {
  return readsEveryChange(watch) && (watch.profile().ending != CopyEnding::LastStatus || job.failed);
}

Look watchEnd(FileManagerWatch& watch, CopyWindow& copy) {
  copy.destroyed = watch.subscribe(copy, copy.window.get(), kAXUIElementDestroyedNotification, kWindowRefcon);
  if (!copy.destroyed) return Look::NotYet;
  // A window of several copies shows each copy that comes or goes.
  if (multipleJobs(watch))
    copy.layoutChanged = watch.subscribe(copy, copy.window.get(), kAXLayoutChangedNotification, copy.window.get());
  return Look::Complete;
}

// Reads an attribute of the window; false when the window went.
bool readWindowAttribute(FileManagerWatch& watch, CopyWindow& copy, const char* attribute, Ref<Object>* value) {
  AXError error = AXUIElementCopyAttributeValue(copy.window.get(), str(attribute), value->InitializeInto());
  if (error == kAXErrorInvalidUIElement) return false;
  watch.logFailure(copy, "AXUIElementCopyAttributeValue", error);
  return true;
}

// A window of a profile that names its role is one only with that role.
Look lookAtRole(FileManagerWatch& watch, CopyWindow& copy) {
  const CopyWindowProfile& profile = watch.profile();
  if (profile.role.empty()) return Look::Complete;
  Ref<Object> role;
  if (!readWindowAttribute(watch, copy, kAXRoleAttribute, &role)) return Look::Gone;
  const String* text = as<String>(role.get());
  if (!text) return Look::NotYet;
  return text->text() == profile.role ? Look::Complete : Look::NotACopy;
}

Look lookAtTitleAndCloseButton(FileManagerWatch& watch, CopyWindow& copy) {
  const CopyWindowProfile& profile = watch.profile();
  Element* window = copy.window.get();
  if (Look look = lookAtRole(watch, copy); look != Look::Complete) return look;
  Ref<Object> title;
  if (!readWindowAttribute(watch, copy, kAXTitleAttribute, &title)) return Look::Gone;
  const String* text = as<String>(title.get());
  if (!text || text->length() == 0) return Look::NotYet;  // a window is often titled after it appears
  if (!isCopyWindowTitle(profile, text)) return profile.namedLater ? Look::NotYet : Look::NotACopy;
  if (profile.guard != CopyWindowGuard::CloseButtonDisabled) return watchEnd(watch, copy);
  Ref<Element> closeButton = copyElementInChildren(window, str(kAXSubroleAttribute), str(kAXCloseButtonSubrole));
  if (!closeButton) return Look::NotYet;
  // Only a window whose close button is disabled is a running copy.
  if (!isFalse(copyValueOfExistingAttribute(str(kAXEnabledAttribute), closeButton.get()).get())) return Look::NotACopy;
  return watchEnd(watch, copy);
}

// A window of one copy has one due date; in a window of several, each job has its own.
const void* dueDateOwner(const FileManagerWatch& watch, const CopyWindow& copy, const CopyJob& job) {
  return multipleJobs(watch) ? static_cast<const void*>(job.status.get()) : copy.window.get();
}

bool subscribeStatus(FileManagerWatch& watch, CopyWindow& copy, CopyJob& job) {
  job.statusChanged = watch.subscribe(copy, job.status.get(), kAXValueChangedNotification, copy.window.get());
  if (job.statusChanged)
    job.statusDestroyed = watch.subscribe(copy, job.status.get(), kAXUIElementDestroyedNotification, kStatusTextRefcon);
  if (!job.statusDestroyed) return false;
  setProgressDueDate(dueDateOwner(watch, copy, job), progressInterval() * 0.2);
  return true;
}

Look lookAtStatusLine(FileManagerWatch& watch, CopyWindow& copy) {
  Element* window = copy.window.get();
  Ref<Element> scrollArea = copyElementInChildren(window, str(kAXRoleAttribute), str(kAXScrollAreaRole));
  if (!scrollArea) return Look::NotYet;
  Ref<Array> texts = copyElementsInChildren(scrollArea.get(), str(kAXRoleAttribute), str(kAXStaticTextRole));
  if (!texts || texts->count() < 2) return Look::NotYet;
  copy.jobs.clear();
  copy.jobs.emplace_back();
  copy.jobs.front().status = Ref<Element>::retain(as<Element>(texts->at(1)));
  return subscribeStatus(watch, copy, copy.jobs.front()) ? Look::Complete : Look::NotYet;
}

// A job found in the window is followed from then on.
bool followJob(FileManagerWatch& watch, CopyWindow& copy, CopyJob& job) {
  if (!subscribeStatus(watch, copy, job)) return false;
  // Where the end is told by what was last read, a job is read from the start.
  if (readsEveryChange(watch)) readJob(watch.profile(), copy.window.get(), job);
  if (std::string failure = watch.takeHeldFailure(); !failure.empty()) markFailed(job, std::move(failure));
  return true;
}

Look lookAtJobs(FileManagerWatch& watch, CopyWindow& copy) {
  if (!copy.jobSearch) copy.jobSearch = std::make_shared<JobSearch>(watch.profile(), copy.window.get());
  if (!copy.jobSearch->resume(kJobSearchSliceSeconds) &&
      currentDate()->seconds() - copy.jobSearch->started() < kJobSearchSeconds)
    return Look::Searching;
  std::vector<CopyJob> jobs = copy.jobSearch->takeJobs(&copy.shape);
  copy.jobSearch.reset();
  if (jobs.empty()) return Look::NotYet;
  copy.jobs = std::move(jobs);
  for (CopyJob& job : copy.jobs)
    if (!followJob(watch, copy, job)) return Look::NotYet;
  watch.armPolling();
  return Look::Complete;
}

Look lookAtParts(FileManagerWatch& watch, CopyWindow& copy) {
  if (!copy.watched()) {
    Look look = lookAtTitleAndCloseButton(watch, copy);
    if (look != Look::Complete) return look;
  }
  return multipleJobs(watch) ? lookAtJobs(watch, copy) : lookAtStatusLine(watch, copy);
}

// A part not there yet is looked for again later; a window that is not a running copy, or
// whose parts never come, is forgotten, unless its end is watched for already.
void lookAt(FileManagerWatch& watch, CopyWindow& copy) {
  Look look = lookAtParts(watch, copy);
  if (look == Look::Searching) return watch.lookSoon(copy, lookAt);
  // A window that shows no copy may tell of an error in the copies that run.
  if (look == Look::NotACopy || (look == Look::NotYet && !copy.watched())) {
    DialogLook dialog = lookAtErrorDialog(watch, copy.window.get());
    if (dialog == DialogLook::Error) return watch.forget(copy.window.get());
    if (dialog == DialogLook::NotYet) look = Look::NotYet;
  }
  if (look == Look::Complete || copy.watched()) {
    if (look == Look::NotYet) watch.recheckLater(copy, lookAt);
    return;
  }
  if (look != Look::NotYet || !watch.recheckLater(copy, lookAt)) watch.forget(copy.window.get());
}

void reportProgress(FileManagerWatch& watch, CopyWindow& copy, CopyJob& job) {
  if (job.ended) return;
  const CopyWindowProfile& profile = watch.profile();
  const bool readsAll = readsAllOfEachChange(watch, job);
  if (readsAll && !readJob(profile, copy.window.get(), job)) return;
  if (!readsAll && readsEveryChange(watch) && !readStatus(profile, job)) return;
  // A window kept open after its copy's end shows it full from then on.
  if (profile.finishedAtFullBar && job.fraction >= 1) return tellJobEnds(watch, std::span(&job, 1));
  // Before the due date, a file manager whose end is its window's going costs no platform
  // request at all; the post reads what the change did not.
  const void* owner = dueDateOwner(watch, copy, job);
  const Date* due = progressDueDate(owner);
  if (!due || due->compare(*currentDate()) >= 0) return;
  if (!readsAll && !(readsEveryChange(watch) ? readProgress(profile, copy.window.get(), job)
                                                   : readJob(profile, copy.window.get(), job)))
    return;
  postCopyProgress(profile, job);
  setProgressDueDate(owner, progressInterval());
}

// A job no longer shown: in a window of several copies, each copy's end is told as its part
// goes, the last as the window goes. False when it stays for now.
bool jobWent(FileManagerWatch& watch, CopyWindow& copy, CopyJob& job) {
  if (multipleJobs(watch) && copy.jobs.size() == 1) return false;
  auto at = copy.jobs.begin() + (&job - copy.jobs.data());
  CopyJob ended = std::move(*at);
  copy.jobs.erase(at);
  if (!multipleJobs(watch)) return true;
  if (ended.part)
    copy.spentParts.push_back(std::move(ended.part));
  else if (ended.progress)
    copy.spentBars.push_back(std::move(ended.progress));
  tellJobEnds(watch, std::span(&ended, 1));
  return true;
}

bool holds(const std::vector<Ref<Element>>& elements, const Element* element) {
  return std::any_of(elements.begin(), elements.end(), [&](const Ref<Element>& each) { return each.get() == element; });
}

// The jobs not shown end; those found that are not followed yet (nor spent) are followed.
void takeJobsShown(FileManagerWatch& watch, CopyWindow& copy, const std::function<bool(const CopyJob&)>& shown,
                   std::vector<CopyJob> found) {
  for (std::size_t job = 0; job < copy.jobs.size();)
    if (shown(copy.jobs[job]) || !jobWent(watch, copy, copy.jobs[job])) ++job;
  for (CopyJob& job : found) {
    if (jobWithStatus(copy, job.status.get()) || holds(copy.spentBars, job.progress.get())) continue;
    copy.jobs.push_back(std::move(job));
    if (!followJob(watch, copy, copy.jobs.back())) copy.jobs.pop_back();
  }
}

// Where the window's shape is not known, all of it is read again.
void readWholeWindow(FileManagerWatch& watch, CopyWindow& copy) {
  std::vector<CopyJob> found = copyJobsOf(watch.profile(), copy.window.get(), &copy.shape);
  auto foundWith = [&](const CopyJob& job) {
    return std::find_if(found.begin(), found.end(),
                        [&](const CopyJob& each) { return each.status.get() == job.status.get(); });
  };
  // A spent bar is remembered only while it is shown.
  std::erase_if(copy.spentBars, [&](const Ref<Element>& bar) {
    return std::none_of(found.begin(), found.end(),
                        [&](const CopyJob& each) { return each.progress.get() == bar.get(); });
  });
  // Once the shape is learnt, each job followed knows its part.
  for (CopyJob& job : copy.jobs)
    if (auto seen = foundWith(job); seen != found.end()) job.part = seen->part;
  std::vector<const Element*> shown;
  for (const CopyJob& each : found) shown.push_back(each.status.get());
  takeJobsShown(
      watch, copy,
      [&](const CopyJob& job) { return std::find(shown.begin(), shown.end(), job.status.get()) != shown.end(); },
      std::move(found));
}

// Where it is known, only the container's children are read, and only a part not seen before
// is looked into. False when the container cannot be read (it went, say).
bool readNewParts(FileManagerWatch& watch, CopyWindow& copy) {
  Ref<Object> value;
  AXError error =
      AXUIElementCopyAttributeValue(copy.shape.container.get(), str(kAXChildrenAttribute), value.InitializeInto());
  const Array* children = as<Array>(value.get());
  if (error || !children) return false;
  auto shown = [&](const Element* part) {
    const auto& items = children->items();
    return std::any_of(items.begin(), items.end(), [&](const Ref<Object>& each) { return each.get() == part; });
  };
  std::erase_if(copy.spentParts, [&](const Ref<Element>& part) { return !shown(part.get()); });
  std::vector<CopyJob> found;
  for (const Ref<Object>& each : children->items()) {
    auto* part = as<Element>(each.get());
    if (!part || holds(copy.spentParts, part) ||
        std::any_of(copy.jobs.begin(), copy.jobs.end(), [&](const CopyJob& job) { return job.part.get() == part; }))
      continue;
    // A part that shows no copy yet (its children come after it) is looked into again.
    std::vector<CopyJob> inPart = copyJobsInPart(watch.profile(), copy.shape, part);
    std::move(inPart.begin(), inPart.end(), std::back_inserter(found));
  }
  takeJobsShown(watch, copy, [&](const CopyJob& job) { return !job.part || shown(job.part.get()); }, std::move(found));
  return true;
}

}  // namespace

void followWindow(FileManagerWatch& watch, Element* window) {
  watchInlineErrors(watch, window);
  // A file manager without copy windows shows its copies in its main window.
  if (watch.profile().layout == CopyWindowLayout::OperationsPopover) {
    if (lookAtErrorDialog(watch, window) != DialogLook::Error) watchOperationsIndicator(watch, window);
    return;
  }
  // A window that is followed already keeps its subscriptions and its due date.
  if (CopyWindow* copy = watch.add(window)) lookAt(watch, *copy);
}

void statusChanged(FileManagerWatch& watch, Element* status, const void* window) {
  CopyWindow* copy = watch.find(window);
  if (!copy) return;
  if (CopyJob* job = jobWithStatus(*copy, status)) reportProgress(watch, *copy, *job);
}

void layoutChanged(FileManagerWatch& watch, const void* window) {
  if (operationsWindowChanged(watch, window)) return;
  CopyWindow* copy = watch.find(window);
  // A search that goes on finds what came meanwhile where it has not looked yet.
  if (!copy || !copy->watched() || copy->jobSearch) return;
  if (!copy->shape.container || !readNewParts(watch, *copy)) {
    copy->shape = JobShape();
    copy->spentParts.clear();
    readWholeWindow(watch, *copy);
  }
  watch.armPolling();
}

void windowDestroyed(FileManagerWatch& watch, Element* window) {
  // A window seen to go once already, or never watched, has nothing left to report.
  CopyWindow* copy = watch.find(window);
  if (!copy || !copy->watched()) return;
  std::vector<CopyJob> jobs = std::move(copy->jobs);
  watch.forget(window);
  if (jobs.empty()) {
    // A window whose copy was never found is the copy of the failure held, if there is one.
    std::string failure = watch.takeHeldFailure();
    return postCopyEnd(watch.profile(),
                       failure.empty() ? endByEvidence(watch.profile(), watch.stillRuns(), nullptr) : CopyEnd::Failed,
                       failure);
  }
  tellJobEnds(watch, jobs);
}

void statusDestroyed(FileManagerWatch& watch, Element* status) {
  auto [copy, job] = watch.findJobWithStatus(status);
  if (!job) return;
  job->statusChanged.end();
  job->statusDestroyed.end();
  jobWent(watch, *copy, *job);
}

void pollCopies(FileManagerWatch& watch) {
  for (CopyWindow* copy : watch.watched())
    for (std::size_t job = 0; job < copy->jobs.size(); ++job) reportProgress(watch, *copy, copy->jobs[job]);
}
