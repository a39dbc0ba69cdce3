/*
 * Builds the notifications about a copy's progress and end and passes them to the application
 * delegate. The specific functions choose a name and a text, and postCopyNotification adds the
 * click context with the watched profile's identifier. Without a delegate nothing is posted.
 */
#include "app/CopyNotifications.h"

#include <cstdint>

#include "app/CopyWindowProfile.h"
#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/AXNames.h"
#include "platform/UserDefaults.h"
#include "platform/base/Format.h"

using namespace platform;

namespace {

constexpr const char* kFileCopyStoppedDescription = "The file manager quit before the copy finished.";
constexpr const char* kFileCopyCancelledDescription = "The copy was stopped before it finished.";

}  // namespace

double progressInterval() {
  auto setting = static_cast<std::uint64_t>(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)));
  // The narrowing keeps the low 32 bits and the signed cast reads them as such: 4294967297 gives
  // 1, and 4294967295 gives -1.
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(setting)));
}

void postCopyNotification(const char* name, const std::string& description) {
  if (!gTarnwickAppDelegate) return;
  Dictionary* context = gTarnwickAppDelegate->makeClickContext_dataString(
      str(kClickActivateProcess), String::create(watchedProfile().identifier).get());
  Ref<String> text = String::create(description);
  // The name serves as the title too.
  gTarnwickAppDelegate->nortifyWithGrowlWithName_title_description_clickContext(str(name), str(name), text.get(),
                                                                                context);
}

void postCopyProgress(const CopyJob& job) {
  // A fraction of 0.256 gives "26%" above the status text.
  postCopyNotification(kFileCopyProgressNotification,
                       format("%.0f%%\n%@", {job.fraction * 100.0, job.lastStatus.get()}));
}

void postCopyCutShort() { postCopyNotification(kFileCopyStoppedNotification, kFileCopyStoppedDescription); }

// Shares its notification name with postCopyCutShort; only the description tells the two apart.
void postCopyCancelled() { postCopyNotification(kFileCopyStoppedNotification, kFileCopyCancelledDescription); }

void postCopyComplete() { postCopyNotification(kFileCopyCompleteNotification, ""); }
