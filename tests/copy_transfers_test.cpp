// Which copy a notification tells of: a copy's progress and its end share one key, two copies
// have two, a copy told again after its end is a new one, and an end told without its job is
// that of the file manager's only copy running.

#include <gtest/gtest.h>

#include "app/CopyTransfers.h"

using namespace platform;

namespace {

class StatusText final : public Element {};

struct Fixture {
  CopyWindowProfile thunar = profileOf("thunar"), caja = profileOf("caja");
  CopyJob first = jobShowing(), second = jobShowing();

  static CopyWindowProfile profileOf(const char* identifier) {
    CopyWindowProfile profile;
    profile.identifier = identifier;
    return profile;
  }
  static CopyJob jobShowing() {
    CopyJob job;
    job.status = make<StatusText>();
    return job;
  }
};

constexpr Transfer::Stage kRunning = Transfer::Stage::Running, kDone = Transfer::Stage::Done;

TEST(CopyTransfers, ACopysProgressAndItsEndAreOneAndAnotherCopyIsAnother) {
  Fixture f;
  f.first.heading = "Copying files to \"a\"...";
  std::uint64_t first = transferOfJob(f.thunar, f.first, kRunning).key;
  std::uint64_t second = transferOfJob(f.thunar, f.second, kRunning).key;
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  // A later look that read no heading keeps the one read.
  f.first.heading.clear();
  Transfer again = transferOfJob(f.thunar, f.first, kRunning);
  EXPECT_EQ(again.key, first);
  EXPECT_EQ(again.heading, "Copying files to \"a\"...");
  Transfer end = transferOfJob(f.thunar, f.first, kDone);
  EXPECT_EQ(end.key, first);
  EXPECT_EQ(end.stage, kDone);
  EXPECT_NE(transferOfJob(f.thunar, f.first, kRunning).key, first) << "told again after its end";
  transferOfJob(f.thunar, f.first, kDone);
  transferOfJob(f.thunar, f.second, kDone);
}

TEST(CopyTransfers, AnEndWithoutItsJobIsThatOfTheFileManagersOnlyCopy) {
  Fixture f;
  EXPECT_EQ(transferOfItsOnlyCopy(f.thunar, kDone).key, 0u) << "no copy told";
  std::uint64_t only = transferOfJob(f.thunar, f.first, kRunning).key;
  // Another file manager's copy is not its own.
  std::uint64_t caja = transferOfJob(f.caja, f.second, kRunning).key;
  EXPECT_EQ(transferOfItsOnlyCopy(f.thunar, kDone).key, only);
  EXPECT_EQ(transferOfItsOnlyCopy(f.thunar, kDone).key, 0u) << "its end was told";
  transferOfJob(f.caja, f.first, kRunning);
  EXPECT_EQ(transferOfItsOnlyCopy(f.caja, kDone).key, 0u) << "two copies run: which one is not known";
  EXPECT_EQ(transferOfJob(f.caja, f.second, kDone).key, caja);
  transferOfJob(f.caja, f.first, kDone);
}

}  // namespace
