#include "app/CopyTransfers.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <utility>

using namespace platform;

namespace {

// A copy told, by its status text: a file manager's copy found again by a new look at its
// window (the same element) goes on as the same notification. Not retained: what is told keeps
// none of the file manager's elements alive.
struct ToldCopy {
  std::string fileManager;
  const Element* status;
  Transfer transfer;
};

// Past as many as contexts are kept, the oldest told is forgotten.
std::deque<ToldCopy>& toldCopies() {
  static std::deque<ToldCopy> told;
  return told;
}

// Its end forgets it.
Transfer atStage(std::deque<ToldCopy>::iterator copy, Transfer::Stage stage) {
  Transfer transfer = copy->transfer;
  transfer.stage = stage;
  if (stage != Transfer::Stage::Running) toldCopies().erase(copy);
  return transfer;
}

}  // namespace

Transfer transferOfJob(const CopyWindowProfile& profile, const CopyJob& job, Transfer::Stage stage) {
  std::deque<ToldCopy>& told = toldCopies();
  auto found = std::find_if(told.begin(), told.end(), [&](const ToldCopy& each) {
    return each.status == job.status.get() && each.fileManager == profile.identifier;
  });
  if (found == told.end()) {
    static std::uint64_t lastKey = 0;
    Transfer transfer;
    transfer.key = ++lastKey;
    told.push_back({profile.identifier, job.status.get(), std::move(transfer)});
    if (told.size() > NotificationService::kMostClickContexts) told.pop_front();
    found = std::prev(told.end());
  }
  if (!job.heading.empty()) found->transfer.heading = job.heading;
  return atStage(found, stage);
}

Transfer transferOfItsOnlyCopy(const CopyWindowProfile& profile, Transfer::Stage stage) {
  std::deque<ToldCopy>& told = toldCopies();
  auto ofIt = [&](const ToldCopy& each) { return each.fileManager == profile.identifier; };
  auto found = std::find_if(told.begin(), told.end(), ofIt);
  if (found == told.end() || std::count_if(told.begin(), told.end(), ofIt) > 1) return Transfer{};
  return atStage(found, stage);
}
