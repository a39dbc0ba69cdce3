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
  if (showMessageDateDic) showMessageDateDic->remove(windowKey(copy.window.get()));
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

CopyWindow* copyWindowWithStatus(const Element* status) {
  if (!status) return nullptr;
  auto found = std::find_if(copyWindows.begin(), copyWindows.end(),
                            [&](const auto& entry) { return entry.second.status.get() == status; });
  return found == copyWindows.end() ? nullptr : &found->second;
}

std::size_t watchedCopyWindowCount() {
  return static_cast<std::size_t>(
      std::count_if(copyWindows.begin(), copyWindows.end(), [](const auto& entry) { return entry.second.watched; }));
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

void setProgressDueDate(const void* window, double seconds) {
  if (showMessageDateDic) showMessageDateDic->set(windowKey(window), dateWithTimeIntervalSinceNow(seconds));
}

const Date* progressDueDate(const void* window) {
  return showMessageDateDic ? as<Date>(showMessageDateDic->get(windowKey(window))) : nullptr;
}
