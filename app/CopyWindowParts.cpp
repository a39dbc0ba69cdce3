#include "app/CopyWindowParts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "app/ProgressFraction.h"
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

// The bar's range, once: its value is then the one request a post makes of it. A range it
// gives is kept even when it is of no use, so that its copy's progress is not guessed.
void readRange(const CopyWindowProfile& profile, CopyJob& job) {
  if (profile.scale != ProgressScale::MinMax) return;
  Ref<Object> minimum, maximum;
  if (copyValue(job.progress.get(), kAXMinValueAttribute, &minimum) ||
      copyValue(job.progress.get(), kAXMaxValueAttribute, &maximum))
    return;
  if (asNumber(minimum.get()) && asNumber(maximum.get())) {
    job.minimum = numberOf(minimum.get());
    job.maximum = numberOf(maximum.get());
  }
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

bool isEnabled(Element* element) {
  Ref<Object> enabled;
  if (copyValue(element, kAXEnabledAttribute, &enabled)) return false;
  const Number* number = asNumber(enabled.get());
  return number && number->longValue() != 0;
}

void findStopButton(CopyJob& job, const std::vector<Ref<Element>>& buttons) {
  for (const Ref<Element>& button : buttons)
    if (isEnabled(button.get())) {
      job.stopButton = button;
      return;
    }
}

}  // namespace

std::vector<CopyJob> copyJobsOf(const CopyWindowProfile& profile, Element* window) {
  std::vector<CopyJob> jobs;
  std::vector<std::vector<Ref<Element>>> buttons(1);
  Ref<Element> bar;
  visitDescendantsInDocumentOrder(window, kDescendantSearchBudget, [&](Element* element, const String* role) {
    if (!role) return true;
    if (role->text() == kAXProgressIndicatorRole) {
      bar = Ref<Element>::retain(element);
    } else if (bar && role->text() == kAXStaticTextRole) {
      CopyJob job;
      job.progress = std::move(bar);
      job.status = Ref<Element>::retain(element);
      jobs.push_back(std::move(job));
      buttons.emplace_back();
    } else if (role->text() == kAXButtonRole) {
      buttons.back().push_back(Ref<Element>::retain(element));
    }
    return true;
  });
  // A job's part runs from the status before it to its own, the last job's to the window's end.
  for (std::size_t job = 0; job < jobs.size(); ++job) {
    readRange(profile, jobs[job]);
    if (profile.ending != CopyEnding::StopButtonDisabled) continue;
    std::vector<Ref<Element>>& part = buttons[job];
    if (job + 1 == jobs.size()) part.insert(part.end(), buttons.back().begin(), buttons.back().end());
    findStopButton(jobs[job], part);
  }
  return jobs;
}

namespace {

// The job's progress bar: for a window of several jobs, the bar the window's jobs pair with
// its status text.
bool locateProgress(const CopyWindowProfile& profile, CopyWindow& copy, CopyJob& job) {
  if (profile.layout == CopyWindowLayout::ScrollAreaStatusLine) {
    job.progress = copyIndicatorOfStatusWindow(job.status.get());
    return job.progress != nullptr;
  }
  for (CopyJob& found : copyJobsOf(profile, copy.window.get()))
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

bool readJob(const CopyWindowProfile& profile, CopyWindow& copy, CopyJob& job) {
  for (int located = 0; located < 2; ++located) {
    if (!job.progress && !locateProgress(profile, copy, job)) return false;
    Ref<Object> progress, status;
    AXError error = copyValue(job.progress.get(), kAXValueAttribute, &progress);
    if (error == kAXErrorInvalidUIElement) {
      job.progress.reset();
      continue;
    }
    // A status that went is told by its destruction.
    if (error || copyValue(job.status.get(), profile.statusAttribute.c_str(), &status)) return false;
    double value = numberOf(progress.get());
    if (profile.scale == ProgressScale::UnitInterval) value = asSinglePrecision(value);
    // A bar whose range changed shows it by a value outside the one kept; one of no use is asked again.
    if (value < job.minimum || value > job.maximum || !isUsableRange(job.minimum, job.maximum)) readRange(profile, job);
    std::optional<double> fraction = progressFraction(value, job.minimum, job.maximum);
    job.fractionKnown = fraction.has_value();
    if (fraction) noteFraction(job, *fraction);
    job.lastStatus = std::move(status);
    if (job.stopButton) job.stopped = !isEnabled(job.stopButton.get());
    return true;
  }
  return false;
}
