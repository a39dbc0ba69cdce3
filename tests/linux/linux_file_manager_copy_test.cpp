// Real copies by the five Linux file managers on the headless desktop, watched by tarnwick:
// each file manager copies a big file from a slow filesystem (about 12 seconds), started as
// its user's action starts it; tarnwick, against the fake notification server, posts the
// file manager's own progress at the set interval and "File Copy Complete" at the end, or
// "File Copy Stopped" when the test presses the copy's Stop or Cancel button; a click on a
// notification brings the file manager to the front, under openbox.

#include <signal.h>

#include <iostream>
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

std::vector<Ref<Element>> childrenOf(Element* element) {
  std::vector<Ref<Element>> children;
  Ref<Object> value = attribute(element, kAXChildrenAttribute);
  if (const Array* list = as<Array>(value.get()))
    for (const Ref<Object>& item : list->items())
      if (Element* child = as<Element>(item.get())) children.push_back(Ref<Element>::retain(child));
  return children;
}

// Its index among its parent's children, or -1.
long indexIn(Element* parent, Element* element) {
  std::vector<Ref<Element>> children = childrenOf(parent);
  for (std::size_t index = 0; index < children.size(); ++index)
    if (children[index].get() == element) return static_cast<long>(index);
  return -1;
}

// Child indices from the application, as the inspector's `describe` takes them.
std::string pathOf(Element* element) {
  std::string path;
  for (Ref<Element> current = Ref<Element>::retain(element);;) {
    Ref<Object> parentValue = attribute(current.get(), kAXParentAttribute);
    Element* parent = as<Element>(parentValue.get());
    if (!parent) return path.empty() ? "(the application)" : path;
    path = std::to_string(indexIn(parent, current.get())) + (path.empty() ? "" : "." + path);
    current = Ref<Element>::retain(parent);
  }
}

// Whether its parent, read again once the application's events have come, still lists a
// live element of its role and title in its place: then the element was not gone.
bool stillThere(const FoundGone& found) {
  std::vector<Ref<Element>> children = childrenOf(found.parent.get());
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
  visitDescendantsInDocumentOrder(
      fileManager->application().get(), kDescendantSearchBudget, [&](Element* element, const platform::String*) {
        std::string role = textOf(element, kAXRoleAttribute), title = textOf(element, kAXTitleAttribute);
        Ref<Object> parent = attribute(element, kAXParentAttribute);
        if (UIElementUtilities::stringDescriptionOfUIElement(element)) ++described;
        Ref<Object> enabled;
        if (AXUIElementCopyAttributeValue(element, str(kAXEnabledAttribute), enabled.InitializeInto()) ==
                kAXErrorInvalidUIElement &&
            as<Element>(parent.get())) {
          Element* itsParent = as<Element>(parent.get());
          long index = indexIn(itsParent, element);
          foundGone.push_back({role, title, pathOf(itsParent) + "." + std::to_string(index),
                               Ref<Element>::retain(itsParent), static_cast<std::size_t>(index)});
        }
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
                         [](const ::testing::TestParamInfo<FileManager>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
