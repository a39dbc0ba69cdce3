#include "app/CopyWindowParts.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"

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

// The bar's range, where the profile scales by it, from the values read.
void keepRange(const CopyWindowProfile& profile, CopyJob& job, const Object* minimum, const Object* maximum) {
  if (profile.scale != ProgressScale::MinMax) return;
  if (asNumber(minimum) && asNumber(maximum) && numberOf(maximum) > numberOf(minimum)) {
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

bool isEnabled(Element* element) {
  Ref<Object> enabled;
  if (!element || copyValue(element, kAXEnabledAttribute, &enabled)) return false;
  const Number* number = asNumber(enabled.get());
  return number && number->longValue() != 0;
}

// Child indices from one element down to another.
using Path = std::vector<std::size_t>;

struct Button {
  Ref<Element> element;
  Path path;
};

// The job's first button that is enabled: its stop button.
const Button* findStopButton(CopyJob& job, const std::vector<Button>& buttons) {
  for (const Button& button : buttons)
    if (isEnabled(button.element.get())) {
      job.stopButton = button.element;
      return &button;
    }
  return nullptr;
}

// A job as the walk met it: the ways from the window to its bar, its status text and its stop
// button (empty: none), and the elements on the way to its status text.
struct Placed {
  Path toBar, toStatus, toStopButton;
  std::vector<Ref<Element>> onTheWay;
};

std::size_t sharedLength(const Path& one, const Path& other) {
  return static_cast<std::size_t>(std::mismatch(one.begin(), one.end(), other.begin(), other.end()).first -
                                  one.begin());
}

Path after(const Path& path, std::size_t length) {
  return length < path.size() ? Path(path.begin() + static_cast<std::ptrdiff_t>(length), path.end()) : Path();
}

// Whether `each` sits in the child `depth` deep that holds it the way `first` sits in its own.
bool sitsAlike(const Placed& first, const Placed& each, std::size_t depth) {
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
void learnShape(Element* window, const std::vector<Placed>& placed, std::vector<CopyJob>& jobs, JobShape& shape) {
  if (placed.size() < 2) return;
  const Placed& first = placed.front();
  std::size_t depth = first.toStatus.size();
  for (const Placed& each : placed)
    depth = std::min({depth, sharedLength(first.toStatus, each.toStatus), sharedLength(first.toStatus, each.toBar)});
  for (std::size_t job = 0; job < placed.size(); ++job)
    if (!sitsAlike(first, placed[job], depth) ||
        (job > 0 && placed[job].toStatus[depth] <= placed[job - 1].toStatus[depth]))
      return;
  shape.container = depth == 0 ? Ref<Element>::retain(window) : first.onTheWay[depth - 1];
  shape.toBar = after(first.toBar, depth + 1);
  shape.toStatus = after(first.toStatus, depth + 1);
  shape.toStopButton = after(first.toStopButton, depth + 1);
  for (std::size_t job = 0; job < placed.size(); ++job) jobs[job].part = placed[job].onTheWay[depth];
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

std::vector<CopyJob> copyJobsOf(const CopyWindowProfile& profile, Element* window, JobShape* shape) {
  std::vector<CopyJob> jobs;
  std::vector<Placed> placed;
  std::vector<std::vector<Button>> buttons(1);
  Ref<Element> bar;
  Path path, toBar;
  std::vector<Ref<Element>> onTheWay;
  visitDescendantsInDocumentOrder(window, kDescendantSearchBudget,
                                  [&](Element* element, const String* role, TreePlace place) {
                                    path.resize(place.depth - 1);
                                    path.push_back(place.index);
                                    onTheWay.resize(place.depth - 1);
                                    onTheWay.push_back(Ref<Element>::retain(element));
                                    if (!role) return true;
                                    if (role->text() == kAXProgressIndicatorRole) {
                                      bar = Ref<Element>::retain(element);
                                      toBar = path;
                                    } else if (bar && role->text() == kAXStaticTextRole) {
                                      CopyJob job;
                                      job.progress = std::move(bar);
                                      job.status = Ref<Element>::retain(element);
                                      jobs.push_back(std::move(job));
                                      placed.push_back({toBar, path, {}, onTheWay});
                                      buttons.emplace_back();
                                    } else if (role->text() == kAXButtonRole) {
                                      buttons.back().push_back({Ref<Element>::retain(element), path});
                                    }
                                    return true;
                                  });
  // A job's part runs from the status before it to its own, the last job's to the window's end.
  for (std::size_t job = 0; job < jobs.size(); ++job) {
    readRange(profile, jobs[job]);
    if (profile.ending != CopyEnding::StopButtonDisabled) continue;
    std::vector<Button>& part = buttons[job];
    if (job + 1 == jobs.size()) part.insert(part.end(), buttons.back().begin(), buttons.back().end());
    if (const Button* stop = findStopButton(jobs[job], part)) placed[job].toStopButton = stop->path;
  }
  if (shape) learnShape(window, placed, jobs, *shape);
  return jobs;
}

std::vector<CopyJob> copyJobsInPart(const CopyWindowProfile& profile, const JobShape& shape, Element* part) {
  const bool readsStop = profile.ending == CopyEnding::StopButtonDisabled;
  std::vector<const Path*> paths = {&shape.toBar, &shape.toStatus};
  if (readsStop) paths.push_back(&shape.toStopButton);
  std::vector<Ref<Element>> reached = copyElementsAt(part, paths);
  std::vector<CopyJob> jobs(1);
  CopyJob& job = jobs.front();
  job.progress = std::move(reached[0]);
  job.status = std::move(reached[1]);
  if (readsStop) job.stopButton = std::move(reached[2]);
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

bool readJob(const CopyWindowProfile& profile, Element* window, CopyJob& job) {
  for (int located = 0; located < 2; ++located) {
    if (!job.progress && !locateProgress(profile, window, job)) return false;
    Ref<Object> progress, status;
    AXError error = copyValue(job.progress.get(), kAXValueAttribute, &progress);
    if (error == kAXErrorInvalidUIElement) {
      job.progress.reset();
      continue;
    }
    // A status that went is told by its destruction.
    if (error || copyValue(job.status.get(), profile.statusAttribute.c_str(), &status)) return false;
    // The value as a single-precision number, as the file manager's own bar holds it.
    double value = profile.scale == ProgressScale::UnitInterval
                       ? static_cast<double>(static_cast<float>(numberOf(progress.get())))
                       : numberOf(progress.get());
    // A bar whose range changed shows it by a value outside the one kept.
    if (value < job.minimum || value > job.maximum) readRange(profile, job);
    double fraction = (value - job.minimum) / (job.maximum - job.minimum);
    // A copy seen to go on after an error was not the one that failed, or was retried: more
    // than the step or two a bar can still take as the error is shown.
    if (job.failed && fraction > job.fractionAtFailure + 2 * std::max(job.largestStep, 0.01)) job.failed = false;
    if (job.fraction >= 0) job.largestStep = std::max(job.largestStep, fraction - job.fraction);
    job.fraction = fraction;
    job.lastStatus = std::move(status);
    if (job.stopButton) job.stopped = !isEnabled(job.stopButton.get());
    return true;
  }
  return false;
}
