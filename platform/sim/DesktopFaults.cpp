// The simulated desktop's scripted failures and hung requests.

#include <algorithm>

#include "platform/sim/Desktop.h"
#include "platform/sim/Node.h"

namespace platform::sim {

void Desktop::failRequest(Request request, Element* element, std::string_view name, AXError code, std::size_t times) {
  // Zero must not be stored: scriptedFailure() decrements before it tests, so the count would wrap
  // round to kAlways.
  if (times == 0) return;
  // The entry shares ownership of the node, so its address cannot be reused by another node while
  // the failure is pending.
  failures_.push_back(Failure{request, element ? nodeOf(element) : nullptr, std::string(name), code, times});
}

// The earliest matching entry wins and alone is used up: with times 2 queued before times 1, the
// third match gets the second entry's code.
AXError Desktop::scriptedFailure(Request request, const Node* node, std::string_view name) {
  auto failure = std::find_if(failures_.begin(), failures_.end(), [&](const Failure& candidate) {
    return candidate.request == request && (!candidate.node || candidate.node.get() == node) &&
           (candidate.name.empty() || candidate.name == name);
  });
  if (failure == failures_.end()) return kAXErrorSuccess;
  // Copied first, because the erase below invalidates the iterator.
  const AXError code = failure->code;
  if (failure->remaining != kAlways && --failure->remaining == 0) failures_.erase(failure);
  return code;
}

// Stored as an absolute end time; a repeated call replaces the earlier one.
void Desktop::hang(pid_t pid, double seconds) { hungApplications_[pid] = clock_.now() + seconds; }

void Desktop::hang(Element* element, double seconds) {
  if (std::uint64_t serial = serialOf(element)) hungElements_[serial] = clock_.now() + seconds;
}

void Desktop::clearHangs() {
  hungApplications_.clear();
  hungElements_.clear();
}

double Desktop::timeoutFor(const Node& node) const {
  auto root = roots_.find(node.pid);
  const Node* application = root == roots_.end() ? nullptr : root->second.get();
  for (const Node* setOn : {&node, application, static_cast<const Node*>(systemWide_.get())}) {
    // Zero counts as unset, so the search moves on to the next level.
    auto found = setOn ? timeouts_.find(setOn->serial) : timeouts_.end();
    if (found != timeouts_.end() && found->second > 0) return found->second;
  }
  return kDefaultMessagingTimeout;
}

AXError Desktop::wait(const Node& node) {
  double until = 0;
  if (auto application = hungApplications_.find(node.pid); application != hungApplications_.end())
    until = application->second;
  if (auto element = hungElements_.find(node.serial); element != hungElements_.end())
    until = std::max(until, element->second);
  // With 10 seconds left and a timeout of 6, the first request advances 6 and fails; the next
  // advances 4 and succeeds.
  const double rest = until - clock_.now();
  if (rest <= 0) return kAXErrorSuccess;
  const double timeout = timeoutFor(node);
  clock_.advance(std::min(rest, timeout));
  // A rest equal to the timeout fails.
  return rest < timeout ? kAXErrorSuccess : kAXErrorCannotComplete;
}

}  // namespace platform::sim
