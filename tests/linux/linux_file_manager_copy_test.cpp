// Real copies by the five Linux file managers on the headless desktop, watched by tarnwick:
// each file manager copies a big file from a slow filesystem (about 12 seconds), started as
// its user's action starts it; tarnwick, against the fake notification server, posts the
// file manager's own progress at the set interval and "File Copy Complete" at the end, or
// "File Copy Stopped" when the test presses the copy's Stop or Cancel button; a click on a
// notification brings the file manager to the front, under openbox.

#include <signal.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/base/ReleaseScope.h"
#include "tests/linux/support/FileManagerCopyTest.h"

using namespace platform;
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

// An element the walk found gone: what was read of it before, and where it was.
struct FoundGone {
  std::string role, title, path;
  Ref<Element> parent;
  std::size_t index;
};

// Where the walk met each element: child indices from the application, as the inspector's
// `describe` takes them. A parent is met before its children.
class Paths {
 public:
  // The element's path, and its index among its parent's children (-1: not listed).
  std::pair<std::string, long> meet(Element* element, Element* parent) {
    long index = -1;
    std::vector<Ref<Element>> children = elementsOf(parent, kAXChildrenAttribute);
    for (std::size_t at = 0; at < children.size(); ++at)
      if (children[at].get() == element) index = static_cast<long>(at);
    auto known = paths_.find(parent);
    std::string path = (known == paths_.end() ? "" : known->second + ".") + std::to_string(index);
    paths_[element] = path;
    return {path, index};
  }

 private:
  std::map<Element*, std::string> paths_;
};

// Whether its parent, read again once the application's events have come, still lists a
// live element of its role and title in its place: then the element was not gone.
bool stillThere(const FoundGone& found) {
  std::vector<Ref<Element>> children = elementsOf(found.parent.get(), kAXChildrenAttribute);
  if (found.index >= children.size()) return false;
  Element* there = children[found.index].get();
  Ref<Object> role;
  return AXUIElementCopyAttributeValue(there, str(kAXRoleAttribute), role.InitializeInto()) == kAXErrorSuccess &&
         textOf(there, kAXRoleAttribute) == found.role && textOf(there, kAXTitleAttribute) == found.title;
}

// Every element described in full reads everything the toolkit offers of it; Qt 5's bridge
// dies on some of those reads when asked the usual way (Properties.GetAll). None reads as
// gone while it is there (Qt gives a hidden, disabled widget no state at all); one may go
// while the walk reads it (caja's come and go as it fills its window), and its parent then
// no longer lists it.
TEST_P(LinuxFileManagerCopyTest, ItsWholeTreeDescribedItKeepsRunning) {
  platform::ReleaseScope scope;
  std::size_t described = 0;
  std::vector<FoundGone> foundGone;
  Paths paths;
  visitDescendantsInDocumentOrder(
      fileManager->application().get(), kDescendantSearchSeconds, [&](Element* element, const platform::String*) {
        std::string role = textOf(element, kAXRoleAttribute), title = textOf(element, kAXTitleAttribute);
        Ref<Object> parent = attribute(element, kAXParentAttribute);
        Element* itsParent = as<Element>(parent.get());
        auto [path, index] = paths.meet(element, itsParent);
        if (UIElementUtilities::stringDescriptionOfUIElement(element)) ++described;
        Ref<Object> enabled;
        if (AXUIElementCopyAttributeValue(element, str(kAXEnabledAttribute), enabled.InitializeInto()) ==
                kAXErrorInvalidUIElement &&
            itsParent && index >= 0)
          foundGone.push_back({role, title, path, Ref<Element>::retain(itsParent), static_cast<std::size_t>(index)});
        return true;
      });
  EXPECT_GT(described, 10u);
  system->awaitAccessibilityEventsOf(fileManager->pid());
  for (const FoundGone& found : foundGone) {
    if (stillThere(found))
      ADD_FAILURE() << found.role << " \"" << found.title << "\" at " << found.path
                    << " read as gone, and is still there";
    else
      std::cout << found.role << " \"" << found.title << "\" at " << found.path << " went while the walk read it\n";
  }
  EXPECT_EQ(kill(fileManager->pid(), 0), 0) << GetParam().name << " ended: " << fileManager->log();
  EXPECT_TRUE(copyValueOfExistingAttribute(str(kAXRoleAttribute), fileManager->application().get()))
      << GetParam().name << " no longer answers: " << fileManager->log();
}

INSTANTIATE_TEST_SUITE_P(FileManagers, LinuxFileManagerCopyTest, ::testing::ValuesIn(fileManagers()),
                         [](const ::testing::TestParamInfo<FileManager>& info) { return testNameOf(info.param); });

}  // namespace
