#include "app/CopyEnds.h"

#include "app/CopyNotifications.h"
#include "app/CopyWindowTitles.h"
#include "app/FileManagerWatch.h"

using namespace platform;

namespace {

// A copy whose progress was last read short of this did not finish.
constexpr double kFinishedFraction = 0.99;

// A file manager moves its bar in steps and the last one before the end can be missed: a
// copy last read more than two of its steps short of the end did not finish.
bool shortOfTheEnd(const CopyJob& job) {
  return job.fraction >= 0 && job.fraction < kFinishedFraction && 1 - job.fraction > 2 * job.largestStep;
}

bool toldStopped(const CopyWindowProfile& profile, const CopyJob& job) {
  switch (profile.ending) {
    case CopyEnding::LastStatus:
      return isStoppedStatusText(profile, as<String>(job.lastStatus.get()));
    case CopyEnding::LastProgress:
    case CopyEnding::StopButtonDisabled:
      return job.stopped || shortOfTheEnd(job);
    case CopyEnding::WindowGoes:
    case CopyEnding::Toast:
      return false;
  }
  return false;
}

}  // namespace

bool readAtItsEnd(const CopyJob& job) { return job.fraction >= kFinishedFraction; }

CopyEnd endByEvidence(const FileManagerWatch& watch, const CopyJob* job) {
  if (!watch.stillRuns()) return CopyEnd::CutShort;
  if (!job) return CopyEnd::Finished;
  if (job->failed && !readAtItsEnd(*job)) return CopyEnd::Failed;
  return toldStopped(watch.profile(), *job) ? CopyEnd::Stopped : CopyEnd::Finished;
}

void tellCopyEnd(const FileManagerWatch& watch, bool& told, CopyEnd end, const std::string& failure) {
  if (told) return;
  told = true;
  postCopyEnd(watch.profile(), end, failure);
}

void tellJobEnd(const FileManagerWatch& watch, CopyJob& job) {
  removeProgressDueDate(job.status.get());
  tellCopyEnd(watch, job.ended, endByEvidence(watch, &job), job.failure);
}
