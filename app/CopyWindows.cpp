#include "app/CopyWindows.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

#include "app/Globals.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

using namespace platform;

namespace {

constexpr double kRecheckSeconds = 0.5;

// Each record holds its window, so no other window can have the same identity while it exists.
std::unordered_map<const void*, CopyWindow> copyWindows;

// The window key: the window's full identity, in lower-case hexadecimal. Made on every
// status change, so without formatting: short enough to need no allocation.
std::string windowKey(const void* window) {
  char digits[2 * sizeof(std::uintptr_t)];
  char* first = std::end(digits);
  auto identity = reinterpret_cast<std::uintptr_t>(window);
  do {
    *--first = "0123456789abcdef"[identity & 0xF];
    identity >>= 4;
  } while (identity != 0);
  return std::string(first, std::end(digits));
}

void release(CopyWindow& copy) {
  CFRunLoopCancelTimer(copy.recheckTimer);
  removeProgressDueDate(copy.window.get());
  for (const CopyJob& job : copy.jobs) removeProgressDueDate(job.status.get());
}

}  // namespace

CopyWindow* addCopyWindow(Element* window) {
  auto [entry, added] = copyWindows.try_emplace(window);
  if (!added) return nullptr;
  entry->second.window = Ref<Element>::retain(window);
  return &entry->second;
}

CopyWindow* copyWindowOf(const void* window) {
  auto found = copyWindows.find(window);
  return found == copyWindows.end() ? nullptr : &found->second;
}

CopyJob* jobWithStatus(CopyWindow& copy, const Element* status) {
  if (!status) return nullptr;
  auto found = std::find_if(copy.jobs.begin(), copy.jobs.end(), [&](const CopyJob& job) { return job.status.get() == status; });
  return found == copy.jobs.end() ? nullptr : &*found;
}

CopyWindow* copyWindowWithStatus(const Element* status) {
  auto found = std::find_if(copyWindows.begin(), copyWindows.end(),
                            [&](auto& entry) { return jobWithStatus(entry.second, status) != nullptr; });
  return found == copyWindows.end() ? nullptr : &found->second;
}

std::vector<CopyWindow*> watchedCopyWindows() {
  std::vector<CopyWindow*> watched;
  for (auto& [window, copy] : copyWindows)
    if (copy.watched) watched.push_back(&copy);
  return watched;
}

bool recheckCopyWindowLater(CopyWindow& copy, void (*look)(CopyWindow& copy)) {
  if (copy.rechecksLeft <= 0) return false;
  --copy.rechecksLeft;
  copy.recheckTimer = CFRunLoopAddTimer(kRecheckSeconds, [window = copy.window.get(), look] {
    if (CopyWindow* again = copyWindowOf(window)) {
      again->recheckTimer = 0;
      look(*again);
    }
  });
  return true;
}

void forgetCopyWindow(const void* window) {
  auto found = copyWindows.find(window);
  if (found == copyWindows.end()) return;
  release(found->second);
  copyWindows.erase(found);
}

void forgetAllCopyWindows() {
  for (auto& [window, copy] : copyWindows) release(copy);
  copyWindows.clear();
}

void logCopyWindowFailure(CopyWindow& copy, const char* request, AXError error) {
  if (copy.failureLogged) return;
  copy.failureLogged = true;
  NSLog("%s Error %d", {request, error});
}

void setProgressDueDate(const void* owner, double seconds) {
  if (showMessageDateDic) showMessageDateDic->set(windowKey(owner), dateWithTimeIntervalSinceNow(seconds));
}

const Date* progressDueDate(const void* owner) {
  return showMessageDateDic ? as<Date>(showMessageDateDic->get(windowKey(owner))) : nullptr;
}

void removeProgressDueDate(const void* owner) {
  if (showMessageDateDic && owner) showMessageDateDic->remove(windowKey(owner));
}
