// Real copies by the five Linux file managers on the headless desktop, watched by tarnwick:
// each file manager copies a big file from a slow filesystem (about 12 seconds), started as
// its user's action starts it; tarnwick, against the fake notification server, posts the
// file manager's own progress at the set interval and "File Copy Complete" at the end, or
// "File Copy Stopped" when the test presses the copy's Stop or Cancel button; a click on a
// notification brings the file manager to the front, under openbox.

#include <signal.h>

#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/base/ReleaseScope.h"
#include "tests/linux/support/FileManagerCopyTest.h"

using namespace tarnwick::testing;

namespace {

TEST_P(LinuxFileManagerCopyTest, ACopyPostsItsProgressThenCompletesAndAClickBringsTheFileManagerToTheFront) {
  ASSERT_NO_FATAL_FAILURE(startCopy());
  Posted complete = expectCopiedAndComplete();
  ASSERT_FALSE(complete.id.empty());

  // Another application comes to the front; a click on the notification brings the file manager back.
  auto other = startFixture({"copy other \"Other\""});
  ASSERT_TRUE(runUntil([&] { return activeWindowOwner() == other->pid(); })) << activeWindowOwner();
  command(*server, "click " + complete.id);
  EXPECT_TRUE(runUntil([&] { return activeWindowOwner() == fileManager->pid(); })) << activeWindowOwner();
}

TEST_P(LinuxFileManagerCopyTest, ACopyCancelledInTheMiddleIsReportedStopped) {
  ASSERT_NO_FATAL_FAILURE(startCopy());
  // nautilus: the test opens the operations popover as its user would, to see the progress.
  ASSERT_TRUE(fileManager->openProgress()) << fileManager->log();
  // Far enough for two progress posts, and short of the end.
  ASSERT_TRUE(runWatching(
      [&] {
        double copied = source->copiedFractionIn(destination);
        return copied >= 0.7 || (copied >= 0.4 && notifications->named("File Copy Progress").size() >= 2);
      },
      kCopySeconds))
      << fileManager->log();
  ASSERT_TRUE(fileManager->cancel()) << "the copy's Stop or Cancel button was not pressed: " << fileManager->log();
  std::cout << GetParam().name << "'s copy was cancelled after " << secondsSince(copyStart) << " s\n";
  EXPECT_TRUE(runWatching([&] { return fileManager->copyProgress() == nullptr; }, kStartSeconds))
      << GetParam().name << " still shows the copy: " << fileManager->log();
  std::vector<Posted> stopped = waitForNotification("File Copy Stopped");
  EXPECT_EQ(stopped.size(), 1u) << notifications->all() << tarnwick->output(true);
  EXPECT_TRUE(notifications->named("File Copy Complete").empty()) << notifications->all();
  EXPECT_LT(source->copiedFractionIn(destination), 1.0);
  expectRisingProgress();
}

// Every element described in full reads everything the toolkit offers of it; Qt 5's bridge
// dies on some of those reads when asked the usual way (Properties.GetAll). None reads as
// gone while the file manager runs: Qt gives a hidden, disabled widget no state at all.
TEST_P(LinuxFileManagerCopyTest, ItsWholeTreeDescribedItKeepsRunning) {
  platform::ReleaseScope scope;
  std::size_t described = 0;
  std::vector<std::string> readAsGone;
  visitDescendantsInDocumentOrder(
      fileManager->application().get(), kDescendantSearchBudget,
      [&](platform::Element* element, const platform::String*) {
        platform::String* description = UIElementUtilities::stringDescriptionOfUIElement(element);
        if (description) ++described;
        platform::Ref<platform::Object> enabled;
        if (platform::AXUIElementCopyAttributeValue(element, platform::str(platform::kAXEnabledAttribute),
                                                    enabled.InitializeInto()) == platform::kAXErrorInvalidUIElement)
          readAsGone.push_back(description ? description->text() : "(no description)");
        return true;
      });
  EXPECT_GT(described, 10u);
  EXPECT_TRUE(readAsGone.empty()) << readAsGone.size() << " elements read as gone, the first:\n" << readAsGone[0];
  EXPECT_EQ(kill(fileManager->pid(), 0), 0) << GetParam().name << " ended: " << fileManager->log();
  EXPECT_TRUE(copyValueOfExistingAttribute(platform::str(platform::kAXRoleAttribute), fileManager->application().get()))
      << GetParam().name << " no longer answers: " << fileManager->log();
}

INSTANTIATE_TEST_SUITE_P(FileManagers, LinuxFileManagerCopyTest, ::testing::ValuesIn(fileManagers()),
                         [](const ::testing::TestParamInfo<FileManager>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
