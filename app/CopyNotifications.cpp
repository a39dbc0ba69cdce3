/*
 * Turns what is known of a copy into a notification handed to the application delegate. Progress
 * and ends each build a CopyNotice around a Transfer taken from the copies told so far, and both
 * go through postCopyNotification, which filters the texts and adds the icon and click target.
 * Making an end's Transfer also forgets the copy, so its progress has to be told before its end.
 */
#include "app/CopyNotifications.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "app/CopyTransfers.h"
#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/AXNames.h"
#include "platform/UserDefaults.h"
#include "platform/base/Format.h"
#include "platform/base/NotificationText.h"

using namespace platform;

namespace {

constexpr const char* kFileCopyStoppedDescription = "The file manager quit before the copy finished.";
constexpr const char* kFileCopyCancelledDescription = "The copy was stopped before it finished.";
constexpr const char* kFileCopyFailedDescription = "The copy failed before it finished.";

// Neither result is Running, so asking for a Transfer at either stage drops the copy from those
// told.
Transfer::Stage stageOf(CopyEnd end) {
  return end == CopyEnd::Finished ? Transfer::Stage::Done : Transfer::Stage::Failed;
}

// A stop and a cut short share one kind and differ only in body. The words in failure are used for
// Failed alone, with a fixed sentence when they are empty.
CopyNotice endNotice(CopyEnd end, const std::string& failure, Transfer transfer) {
  switch (end) {
    case CopyEnd::Finished:
      return {CopyNotice::Kind::Complete, "", std::move(transfer)};
    case CopyEnd::Stopped:
      return {CopyNotice::Kind::Stopped, kFileCopyCancelledDescription, std::move(transfer)};
    case CopyEnd::CutShort:
      return {CopyNotice::Kind::Stopped, kFileCopyStoppedDescription, std::move(transfer)};
    case CopyEnd::Failed:
      break;
  }
  return {CopyNotice::Kind::Failed, failure.empty() ? kFileCopyFailedDescription : failure, std::move(transfer)};
}

const char* nameOf(CopyNotice::Kind kind) {
  switch (kind) {
    case CopyNotice::Kind::Progress:
      return kFileCopyProgressNotification;
    case CopyNotice::Kind::Complete:
      return kFileCopyCompleteNotification;
    case CopyNotice::Kind::Stopped:
      return kFileCopyStoppedNotification;
    case CopyNotice::Kind::Failed:
      break;
  }
  return kFileCopyFailedNotification;
}

}  // namespace

// A stored 4294967297 gives 1 and 4294967295 gives -1, so callers can get a zero or negative
// interval.
double progressInterval() {
  auto setting = static_cast<std::uint64_t>(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(setting)));
}

// A store that holds no such setting, or defaults registered before it existed, show progress.
bool progressShown() {
  return !defaultsObjectForKey(str(kShowProgressMessagesKey)) || defaultsBoolForKey(str(kShowProgressMessagesKey));
}

void postCopyNotification(const CopyWindowProfile& profile, CopyNotice notice) {
  // The notice's Transfer was made before this check, so an end dropped here is forgotten all the
  // same.
  if (!gTarnwickAppDelegate) return;
  gTarnwickAppDelegate->useIconOfFile(profile.iconPath);
  // Every text of the file manager's that is told passes here.
  Ref<String> body = String::create(notificationBody(notice.body));
  if (!notice.hints.heading.empty()) notice.hints.heading = notificationBody(notice.hints.heading);
  const String* name = str(nameOf(notice.kind));
  gTarnwickAppDelegate->post(GrowlNotification::retaining(
      name, body.get(), name, gTarnwickAppDelegate->iconData.get(), 0, false,
      gTarnwickAppDelegate->activationContext(profile.identifier), std::move(notice.hints)));
}

// With progress switched off this returns before a Transfer is made, so a copy never told gets its
// key only at its end.
void postCopyProgress(const CopyWindowProfile& profile, const CopyJob& job) {
  if (!progressShown()) return;
  Transfer transfer = transferOfJob(profile, job, Transfer::Stage::Running);
  // A fraction of 0.426 gives 42.6, rounded to 43 as in the body's "43%". Without a usable
  // fraction, percent keeps its default.
  if (job.fractionKnown) transfer.percent = static_cast<int>(std::lround(job.fraction * 100.0));
  postCopyNotification(profile, {CopyNotice::Kind::Progress,
                                 job.fractionKnown ? format("%.0f%%\n%@", {job.fraction * 100.0, job.lastStatus.get()})
                                                   : format("%@", {job.lastStatus.get()}),
                                 std::move(transfer)});
}

// With two copies of this file manager told and not ended, the end carries an empty Transfer and
// replaces neither.
void postCopyEnd(const CopyWindowProfile& profile, CopyEnd end, const std::string& failure) {
  postCopyNotification(profile, endNotice(end, failure, transferOfItsOnlyCopy(profile, stageOf(end))));
}

void postCopyEnd(const CopyWindowProfile& profile, CopyEnd end, const CopyJob& job) {
  postCopyNotification(profile, endNotice(end, job.failure, transferOfJob(profile, job, stageOf(end))));
}
