#include "app/CopyEnds.h"

#include <algorithm>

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

CopyEnd endByEvidence(const CopyWindowProfile& profile, bool fileManagerRuns, const CopyJob* job) {
  if (!fileManagerRuns) return CopyEnd::CutShort;
  if (!job) return CopyEnd::Finished;
  if (job->failed && !readAtItsEnd(*job)) return CopyEnd::Failed;
  return toldStopped(profile, *job) ? CopyEnd::Stopped : CopyEnd::Finished;
}

void tellCopyEnd(const FileManagerWatch& watch, CopyJob& job, CopyEnd end) {
  if (job.ended) return;
  job.ended = true;
  postCopyEnd(watch.profile(), end, job);
}

void tellJobEnds(const FileManagerWatch& watch, std::span<CopyJob> jobs) {
  for (const CopyJob& job : jobs) removeProgressDueDate(job.status.get());
  if (std::all_of(jobs.begin(), jobs.end(), [](const CopyJob& job) { return job.ended; })) return;
  const bool runs = watch.stillRuns();
  for (CopyJob& job : jobs) tellCopyEnd(watch, job, endByEvidence(watch.profile(), runs, &job));
}
