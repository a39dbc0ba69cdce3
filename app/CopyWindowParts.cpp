#include "app/CopyWindowParts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "app/ProgressFraction.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"

using namespace platform;

namespace {

// A number, or the leading number of a text; a missing value counts as 0.
double numberOf(const Object* value) {
  if (const Number* number = asNumber(value)) return number->doubleValue();
  if (const String* text = as<String>(value)) return text->floatValue();
  return 0;
}

// Nothing worth another request: the element went, or the file manager does not answer.
bool unanswered(AXError error) { return error == kAXErrorInvalidUIElement || error == kAXErrorCannotComplete; }

AXError copyValue(Element* element, const char* attribute, Ref<Object>* value) {
  AXError error = AXUIElementCopyAttributeValue(element, str(attribute), value->InitializeInto());
  return unanswered(error) ? error : kAXErrorSuccess;
}

// The bar's range, where the profile scales by it, from the values read. A range it gives is
// kept even when it is of no use, so that its copy's progress is not guessed.
void keepRange(const CopyWindowProfile& profile, CopyJob& job, const Object* minimum, const Object* maximum) {
  if (profile.scale != ProgressScale::MinMax) return;
  if (asNumber(minimum) && asNumber(maximum)) {
    job.minimum = numberOf(minimum);
    job.maximum = numberOf(maximum);
  }
}

// The bar's role and range in one request: its value is then the one request a post makes
// of it. False when it is no progress bar or cannot be read now.
bool readBar(const CopyWindowProfile& profile, CopyJob& job) {
  Ref<Array> names = Array::ofStrings({kAXRoleAttribute, kAXMinValueAttribute, kAXMaxValueAttribute});
  Ref<Array> values;
  if (!job.progress ||
      AXUIElementCopyMultipleAttributeValues(job.progress.get(), names.get(), 0, values.InitializeInto()) ||
      !values || values->count() != 3)
    return false;
  const String* role = as<String>(values->at(0));
  if (!role || role->text() != kAXProgressIndicatorRole) return false;
  keepRange(profile, job, values->at(1), values->at(2));
  return true;
}

void readRange(const CopyWindowProfile& profile, CopyJob& job) {
  if (profile.scale == ProgressScale::MinMax) readBar(profile, job);
}

// The copy window's progress indicator as the status text's window holds it: in its scroll area.
Ref<Element> copyIndicatorOfStatusWindow(Element* status) {
  auto* window = as<Element>(UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXWindowAttribute), status));
  Ref<Element> scrollArea = copyElementInChildren(window, str(kAXRoleAttribute), str(kAXScrollAreaRole));
  if (!scrollArea) return nullptr;
  return copyElementInChildren(scrollArea.get(), str(kAXRoleAttribute), str(kAXProgressIndicatorRole));
}

// The value as a single-precision number, as the file manager's own bar holds it; one too
// large for that is far outside any bar's range, and stays as it is.
double asSinglePrecision(double value) {
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : value;
}

// A fraction read: a copy seen to go on after an error was not the one that failed, or was
// retried (more than the step or two a bar can still take as the error is shown). A busy file
// manager shows its error before its bar's last change: the first rise after the error is
// the bar catching up with where the copy stopped, not the copy going on, and may span
// several of its steps.
void noteFraction(CopyJob& job, double fraction) {
  if (job.failed && fraction > job.fractionAtFailure && !job.caughtUpSinceFailure) {
    job.caughtUpSinceFailure = true;
    job.fractionAtFailure = fraction;
  } else {
    if (job.failed && fraction > job.fractionAtFailure + 2 * std::max(job.largestStep, 0.01)) job.failed = false;
    if (job.fraction >= 0) job.largestStep = std::max(job.largestStep, fraction - job.fraction);
  }
  job.fraction = fraction;
}

void readHeading(const CopyWindowProfile& profile, CopyJob& job) {
  Ref<Object> text;
  if (!copyValue(job.headingText.get(), profile.statusAttribute.c_str(), &text))
    if (const String* heading = as<String>(text.get())) job.heading = heading->text();
  job.headingText.reset();
}

bool isEnabled(Element* element) {
  Ref<Object> enabled;
  if (!element || copyValue(element, kAXEnabledAttribute, &enabled)) return false;
  const Number* number = asNumber(enabled.get());
  return number && number->longValue() != 0;
}

using Path = std::vector<std::size_t>;

// The job's first button that is enabled: its stop button.
template <typename Button>
const Button* findStopButton(CopyJob& job, const std::vector<Button>& buttons) {
  for (const Button& button : buttons)
    if (isEnabled(button.element.get())) {
      job.stopButton = button.element;
      return &button;
    }
  return nullptr;
}

std::size_t sharedLength(const Path& one, const Path& other) {
  return static_cast<std::size_t>(std::mismatch(one.begin(), one.end(), other.begin(), other.end()).first -
                                  one.begin());
}

// Whether both lie in the same child of the window. A text in another child than its copy's
// bar is none of its copy's: on Wayland GTK draws the window's title bar itself, and its
// title is then the window's first text.
bool inSamePart(const Path& one, const Path& other) {
  return !one.empty() && !other.empty() && one.front() == other.front();
}

Path after(const Path& path, std::size_t length) {
  return length < path.size() ? Path(path.begin() + static_cast<std::ptrdiff_t>(length), path.end()) : Path();
}

// The elements the paths lead to from `from`, each element's children read once on the way;
// null where a path leads nowhere.
std::vector<Ref<Element>> copyElementsAt(Element* from, const std::vector<const Path*>& paths) {
  std::vector<std::pair<const Element*, Ref<Object>>> read;
  auto childrenOf = [&](Element* element) {
    auto known = std::find_if(read.begin(), read.end(), [&](const auto& each) { return each.first == element; });
    if (known != read.end()) return as<Array>(known->second.get());
    Ref<Object> children;
    copyValue(element, kAXChildrenAttribute, &children);
    read.emplace_back(element, std::move(children));
    return as<Array>(read.back().second.get());
  };
  std::vector<Ref<Element>> reached;
  for (const Path* path : paths) {
    Ref<Element> at = Ref<Element>::retain(from);
    for (std::size_t index : *path) {
      const Array* children = at ? childrenOf(at.get()) : nullptr;
      at = children && index < children->count() ? Ref<Element>::retain(as<Element>(children->at(index))) : nullptr;
    }
    reached.push_back(std::move(at));
  }
  return reached;
}

}  // namespace

JobSearch::JobSearch(const CopyWindowProfile& profile, Element* window)
    : profile_(profile), window_(Ref<Element>::retain(window)), walk_(window), started_(currentDate()->seconds()) {}

bool JobSearch::resume(double seconds) {
  return walk_.resume(seconds, [&](Element* element, const String* role, TreePlace place) {
    path_.resize(place.depth - 1);
    path_.push_back(place.index);
    onTheWay_.resize(place.depth - 1);
    onTheWay_.push_back(Ref<Element>::retain(element));
    if (!role) return true;
    const std::size_t before = profile_.statusTextsBeforeBar;
    if (role->text() == kAXProgressIndicatorRole) {
      if (heading_ && !inSamePart(toHeading_, path_)) heading_.reset();
      bar_ = Ref<Element>::retain(element);
      toBar_ = path_;
      if (before > 0 && textsBefore_.size() == before) addJob(textsBefore_.front());
    } else if (bar_ && before == 0 && role->text() == kAXStaticTextRole) {
      addJob({Ref<Element>::retain(element), path_, onTheWay_});
    } else if (before > 0 && role->text() == kAXStaticTextRole) {
      textsBefore_.push_back({Ref<Element>::retain(element), path_, onTheWay_});
      if (textsBefore_.size() > before) textsBefore_.pop_front();
    } else if (profile_.readsHeading && (!heading_ || !inSamePart(toHeading_, path_)) &&
               role->text() == kAXStaticTextRole) {
      heading_ = Ref<Element>::retain(element);
      toHeading_ = path_;
    } else if (role->text() == kAXButtonRole) {
      buttons_.back().push_back({Ref<Element>::retain(element), path_});
    }
    return true;
  });
}

void JobSearch::addJob(const Text& status) {
  Path toHeading = heading_ ? toHeading_ : Path();
  CopyJob job;
  job.progress = std::move(bar_);
  job.status = status.element;
  job.headingText = std::move(heading_);
  jobs_.push_back(std::move(job));
  placed_.push_back({toBar_, status.path, {}, std::move(toHeading), status.onTheWay});
  buttons_.emplace_back();
  textsBefore_.clear();
}

// Whether `each` sits in the child `depth` deep that holds it the way `first` sits in its own.
bool JobSearch::sitsAlike(const Placed& first, const Placed& each, std::size_t depth) {
  if (each.toStatus.size() <= depth || each.toBar.size() <= depth || each.toBar[depth] != each.toStatus[depth])
    return false;
  if (!each.toStopButton.empty() &&
      (each.toStopButton.size() <= depth || each.toStopButton[depth] != each.toStatus[depth]))
    return false;
  return after(each.toBar, depth + 1) == after(first.toBar, depth + 1) &&
         after(each.toStatus, depth + 1) == after(first.toStatus, depth + 1) &&
         after(each.toStopButton, depth + 1) == after(first.toStopButton, depth + 1) &&
         each.toStopButton.empty() == first.toStopButton.empty();
}

// Where two or more jobs sit alike, each in a child of one container: its deepest element
// above them all.
void JobSearch::learnShape(std::vector<CopyJob>& jobs, JobShape& shape) const {
  const std::vector<Placed>& placed = placed_;
  if (placed.size() < 2) return;
  const Placed& first = placed.front();
  std::size_t depth = first.toStatus.size();
  for (const Placed& each : placed)
    depth = std::min({depth, sharedLength(first.toStatus, each.toStatus), sharedLength(first.toStatus, each.toBar)});
  for (std::size_t job = 0; job < placed.size(); ++job)
    if (!sitsAlike(first, placed[job], depth) ||
        (job > 0 && placed[job].toStatus[depth] <= placed[job - 1].toStatus[depth]))
      return;
  shape.container = depth == 0 ? window_ : first.onTheWay[depth - 1];
  shape.toBar = after(first.toBar, depth + 1);
  shape.toStatus = after(first.toStatus, depth + 1);
  shape.toStopButton = after(first.toStopButton, depth + 1);
  // A heading is found in a part added later only where every part holds it alike.
  bool headingsAlike = std::all_of(placed.begin(), placed.end(), [&](const Placed& each) {
    return each.toHeading.size() > depth && each.toHeading[depth] == each.toStatus[depth] &&
           after(each.toHeading, depth + 1) == after(first.toHeading, depth + 1);
  });
  shape.toHeading = headingsAlike ? after(first.toHeading, depth + 1) : Path();
  for (std::size_t job = 0; job < placed.size(); ++job) jobs[job].part = placed[job].onTheWay[depth];
}

std::vector<CopyJob> JobSearch::takeJobs(JobShape* shape) {
  std::vector<CopyJob> jobs = std::move(jobs_);
  // A job's part runs from the status before it to its own, the last job's to the window's end.
  for (std::size_t job = 0; job < jobs.size(); ++job) {
    readRange(profile_, jobs[job]);
    if (profile_.ending != CopyEnding::StopButtonDisabled) continue;
    std::vector<Button>& part = buttons_[job];
    if (job + 1 == jobs.size()) part.insert(part.end(), buttons_.back().begin(), buttons_.back().end());
    if (const Button* stop = findStopButton(jobs[job], part)) placed_[job].toStopButton = stop->path;
  }
  if (shape) learnShape(jobs, *shape);
  return jobs;
}

std::vector<CopyJob> copyJobsOf(const CopyWindowProfile& profile, Element* window, JobShape* shape) {
  JobSearch search(profile, window);
  search.resume(kDescendantSearchSeconds);
  return search.takeJobs(shape);
}

std::vector<CopyJob> copyJobsInPart(const CopyWindowProfile& profile, const JobShape& shape, Element* part) {
  const bool readsStop = profile.ending == CopyEnding::StopButtonDisabled;
  const bool readsHeading = !shape.toHeading.empty();
  std::vector<const Path*> paths = {&shape.toBar, &shape.toStatus};
  if (readsStop) paths.push_back(&shape.toStopButton);
  if (readsHeading) paths.push_back(&shape.toHeading);
  std::vector<Ref<Element>> reached = copyElementsAt(part, paths);
  std::vector<CopyJob> jobs(1);
  CopyJob& job = jobs.front();
  job.progress = std::move(reached[0]);
  job.status = std::move(reached[1]);
  if (readsStop) job.stopButton = std::move(reached[2]);
  if (readsHeading) job.headingText = std::move(reached.back());
  // A part shaped otherwise is looked through. The stop button is read with the job.
  if (!job.status || (readsStop && !job.stopButton) || !readBar(profile, job)) jobs = copyJobsOf(profile, part);
  for (CopyJob& each : jobs) each.part = Ref<Element>::retain(part);
  return jobs;
}

namespace {

// The job's progress bar: for a window of several jobs, the bar the window's jobs pair with
// its status text.
bool locateProgress(const CopyWindowProfile& profile, Element* window, CopyJob& job) {
  if (profile.layout == CopyWindowLayout::ScrollAreaStatusLine) {
    job.progress = copyIndicatorOfStatusWindow(job.status.get());
    return job.progress != nullptr;
  }
  for (CopyJob& found : copyJobsOf(profile, window))
    if (found.status.get() == job.status.get()) {
      job.progress = std::move(found.progress);
      job.minimum = found.minimum;
      job.maximum = found.maximum;
      return true;
    }
  return false;
}

}  // namespace

void markFailed(CopyJob& job, std::string failure) {
  job.failed = true;
  job.failure = std::move(failure);
  job.fractionAtFailure = std::max(job.fraction, 0.0);  // a copy not read yet is at its start
  job.caughtUpSinceFailure = false;
}

bool readStatus(const CopyWindowProfile& profile, CopyJob& job) {
  Ref<Object> status;
  if (copyValue(job.status.get(), profile.statusAttribute.c_str(), &status)) return false;
  job.lastStatus = std::move(status);
  return true;
}

bool readJob(const CopyWindowProfile& profile, Element* window, CopyJob& job) {
  // A status that went is told by its destruction.
  return readProgress(profile, window, job) && readStatus(profile, job);
}

bool readProgress(const CopyWindowProfile& profile, Element* window, CopyJob& job) {
  for (int located = 0; located < 2; ++located) {
    if (!job.progress && !locateProgress(profile, window, job)) return false;
    Ref<Object> progress;
    AXError error = copyValue(job.progress.get(), kAXValueAttribute, &progress);
    if (error == kAXErrorInvalidUIElement) {
      job.progress.reset();
      continue;
    }
    if (error) return false;
    double value = numberOf(progress.get());
    if (profile.scale == ProgressScale::UnitInterval) value = asSinglePrecision(value);
    // A bar whose range changed shows it by a value outside the one kept; one of no use is asked again.
    if (value < job.minimum || value > job.maximum || !isUsableRange(job.minimum, job.maximum)) readRange(profile, job);
    std::optional<double> fraction = progressFraction(value, job.minimum, job.maximum);
    job.fractionKnown = fraction.has_value();
    if (fraction) noteFraction(job, *fraction);
    if (job.stopButton) job.stopped = !isEnabled(job.stopButton.get());
    if (job.headingText) readHeading(profile, job);
    return true;
  }
  return false;
}
