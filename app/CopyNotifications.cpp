#include "app/CopyNotifications.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "app/CopyTransfers.h"
#include "app/Globals.h"
#include "platform/base/NotificationText.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/AXNames.h"
#include "platform/UserDefaults.h"
#include "platform/base/Format.h"

using namespace platform;

namespace {

constexpr const char* kFileCopyStoppedDescription = "The file manager quit before the copy finished.";
constexpr const char* kFileCopyCancelledDescription = "The copy was stopped before it finished.";
constexpr const char* kFileCopyFailedDescription = "The copy failed before it finished.";

Transfer::Stage stageOf(CopyEnd end) { return end == CopyEnd::Finished ? Transfer::Stage::Done : Transfer::Stage::Failed; }

void postCopyEnd(const CopyWindowProfile& profile, CopyEnd end, const std::string& failure, Transfer transfer) {
  switch (end) {
    case CopyEnd::Finished:
      return postCopyNotification(profile, kFileCopyCompleteNotification, "", std::move(transfer));
    case CopyEnd::Stopped:
      return postCopyNotification(profile, kFileCopyStoppedNotification, kFileCopyCancelledDescription,
                                  std::move(transfer));
    case CopyEnd::CutShort:
      return postCopyNotification(profile, kFileCopyStoppedNotification, kFileCopyStoppedDescription,
                                  std::move(transfer));
    case CopyEnd::Failed:
      return postCopyNotification(profile, kFileCopyFailedNotification,
                                  failure.empty() ? kFileCopyFailedDescription : failure, std::move(transfer));
  }
}

}  // namespace

double progressInterval() {
  auto setting = static_cast<std::uint64_t>(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(setting)));
}

// A store that holds no such setting, or defaults registered before it existed, show progress.
bool progressShown() {
  return !defaultsObjectForKey(str(kShowProgressMessagesKey)) || defaultsBoolForKey(str(kShowProgressMessagesKey));
}

void postCopyNotification(const CopyWindowProfile& profile, const char* name, const std::string& description,
                          Transfer transfer) {
  if (!gTarnwickAppDelegate) return;
  gTarnwickAppDelegate->useIconOfFile(profile.iconPath);
  Dictionary* context = gTarnwickAppDelegate->makeClickContext_dataString(str(kClickActivateProcess),
                                                                         String::create(profile.identifier).get());
  // Every text of the file manager's that is told passes here.
  Ref<String> text = String::create(notificationBody(description));
  if (!transfer.heading.empty()) transfer.heading = notificationBody(transfer.heading);
  gTarnwickAppDelegate->nortifyWithGrowlWithName_title_description_clickContext(str(name), str(name), text.get(),
                                                                                context, std::move(transfer));
}

void postCopyProgress(const CopyWindowProfile& profile, const CopyJob& job) {
  if (!progressShown()) return;
  Transfer transfer = transferOfJob(profile, job, Transfer::Stage::Running);
  if (job.fractionKnown) transfer.percent = static_cast<int>(std::lround(job.fraction * 100.0));
  postCopyNotification(profile, kFileCopyProgressNotification,
                       job.fractionKnown ? format("%.0f%%\n%@", {job.fraction * 100.0, job.lastStatus.get()})
                                         : format("%@", {job.lastStatus.get()}),
                       std::move(transfer));
}

void postCopyEnd(const CopyWindowProfile& profile, CopyEnd end, const std::string& failure) {
  postCopyEnd(profile, end, failure, transferOfItsOnlyCopy(profile, stageOf(end)));
}

void postCopyEnd(const CopyWindowProfile& profile, CopyEnd end, const CopyJob& job) {
  postCopyEnd(profile, end, job.failure, transferOfJob(profile, job, stageOf(end)));
}
