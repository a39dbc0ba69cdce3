/*
 * Finds a copy by its status element, and keeps progress due dates in showMessageDateDic under the
 * owner's address as text. Without that dictionary, dates are neither stored nor found.
 */
#include "app/CopyWindows.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "app/Globals.h"
#include "platform/Clock.h"

using namespace platform;

namespace {

// The window key: the window's full identity, in lower-case hexadecimal. Made on every
// status change, so without formatting: short enough to need no allocation.
std::string windowKey(const void* window) {
  // Two digits per byte hold any address. They are filled from the end: 0x2af writes f, a, 2 and
  // reads "2af"; null gives "0".
  char digits[2 * sizeof(std::uintptr_t)];
  char* first = std::end(digits);
  auto identity = reinterpret_cast<std::uintptr_t>(window);
  do {
    *--first = "0123456789abcdef"[identity & 0xF];
    identity >>= 4;
  } while (identity != 0);
  return std::string(first, std::end(digits));
}

}  // namespace

CopyJob* jobWithStatus(CopyWindow& copy, const Element* status) {
  if (!status) return nullptr;
  // Elements are compared by identity. The result points into copy.jobs, so it must not be kept
  // across a change of that vector.
  auto found = std::find_if(copy.jobs.begin(), copy.jobs.end(), [&](const CopyJob& job) { return job.status.get() == status; });
  return found == copy.jobs.end() ? nullptr : &*found;
}

void setProgressDueDate(const void* owner, double seconds) {
  if (showMessageDateDic) showMessageDateDic->set(windowKey(owner), dateWithTimeIntervalSinceNow(seconds));
}

const Date* progressDueDate(const void* owner) {
  return showMessageDateDic ? as<Date>(showMessageDateDic->get(windowKey(owner))) : nullptr;
}

void removeProgressDueDate(const void* owner) {
  // An address can be reused, so a date left behind could be read as a later owner's.
  if (showMessageDateDic && owner) showMessageDateDic->remove(windowKey(owner));
}
