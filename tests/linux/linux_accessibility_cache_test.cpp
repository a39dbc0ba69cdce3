// The Linux backend's element cache against the GTK fixture on the headless desktop: walks
// read the same with the cache on and off, a repeated read costs no request, and after the
// application changes an element the next read sees the change.

#include <cstdlib>
#include <functional>
#include <string>

#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"
#include "platform/base/ReleaseScope.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using tarnwick::testing::attribute;
using tarnwick::testing::findDescendant;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::textOf;

namespace {

// Every element's full description, depth first, as one text.
std::string descriptionsBelow(Element* element) {
  ReleaseScope scope;
  std::string text = UIElementUtilities::stringDescriptionOfUIElement(element)->text() + "\n";
  if (Array* children = as<Array>(UIElementUtilities::valueOfAttribute_ofUIElement(str(kAXChildrenAttribute), element)))
    for (const Ref<Object>& child : children->items()) text += descriptionsBelow(as<Element>(child.get()));
  return text;
}

class LinuxAccessibilityCacheTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    fixture = startFixture({"copy a \"Copy\"", "big b \"Big\" 40"});
    window = waitForWindow(fixture->pid(), "Copy", &application);
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    window.reset();
    application.reset();
    fixture.reset();
    LinuxDesktopTest::TearDown();
    unsetenv("TARNWICK_ACCESSIBILITY_CACHE");
  }
  // The walk of the whole application the way the element tool's walks go.
  std::string walk() {
    AXUIElementPrefetchDescendants(application.get(), -1, PrefetchReach::kDescriptions);
    return descriptionsBelow(application.get());
  }

  std::unique_ptr<tarnwick::testing::ChildProcess> fixture;
  Ref<Element> application, window;
};

TEST_F(LinuxAccessibilityCacheTest, WalksReadTheSameWithTheCacheOnAndOffAndRepeatedReadsCostNothing) {
  std::uint64_t before = system->requests();
  std::string cached = walk();
  std::uint64_t firstWalk = system->requests() - before;
  before = system->requests();
  EXPECT_EQ(walk(), cached);
  std::uint64_t secondWalk = system->requests() - before;

  // The same windows, read by a layer started with the cache off.
  window.reset();
  application.reset();
  system.reset();
  setenv("TARNWICK_ACCESSIBILITY_CACHE", "off", 1);
  LinuxDesktopTest::SetUp();
  window = waitForWindow(fixture->pid(), "Copy", &application);
  ASSERT_TRUE(window);
  before = system->requests();
  std::string uncached = walk();
  std::uint64_t uncachedWalk = system->requests() - before;

  EXPECT_EQ(cached, uncached);
  EXPECT_GT(cached.size(), 10000u);
  EXPECT_LT(firstWalk * 4, uncachedWalk);
  // What no event announces, the extents, is all a walk asks again.
  std::size_t elements = 0;
  for (std::size_t at = cached.find("Attributes:"); at != std::string::npos; at = cached.find("Attributes:", at + 1))
    ++elements;
  EXPECT_LE(secondWalk, 2 * elements);
}

// The watcher walks down to a new copy's bar and status by their places: each step reads
// one element's children and nothing else of it.
TEST_F(LinuxAccessibilityCacheTest, AWalkDownANewWindowCostsOneRequestPerStep) {
  command(*fixture, "copy w \"Copy w\"");
  Ref<Element> copyWindow = waitForWindow(fixture->pid(), "Copy w");
  ASSERT_TRUE(copyWindow);
  const std::uint64_t before = system->requests();
  std::uint64_t steps = 0;
  for (Ref<Element> at = copyWindow; at;) {
    Ref<Object> children;
    ASSERT_EQ(AXUIElementCopyAttributeValue(at.get(), str(kAXChildrenAttribute), children.InitializeInto()),
              kAXErrorSuccess);
    ++steps;
    const Array* list = as<Array>(children.get());
    at = list && list->count() ? Ref<Element>::retain(as<Element>(list->at(list->count() - 1))) : nullptr;
  }
  EXPECT_GT(steps, 2u);
  EXPECT_LE(system->requests() - before, steps);
}

// A command for the fixture, with "W" for the name of the copy window it changes.
struct Change {
  const char* command;
  std::function<Ref<Element>(Element* window)> element;
  const char* attribute;
  std::string before, after;
};

std::string described(Element* element, const char* name) {
  ReleaseScope scope;
  String* text = UIElementUtilities::descriptionForUIElement_attribute_beingVerbose(element, str(name), false);
  return text ? text->text() : "(none)";
}

TEST_F(LinuxAccessibilityCacheTest, TheNextReadAfterAnEventSeesTheChange) {
  auto status = [](Element* w) { return findDescendant(w, kAXStaticTextRole, "Preparing to copy..."); };
  auto progress = [](Element* w) { return findDescendant(w, kAXProgressIndicatorRole); };
  auto closeButton = [](Element* w) { return findDescendant(w, kAXButtonRole, "Close"); };
  auto itself = [](Element* w) { return Ref<Element>::retain(w); };
  const Change changes[] = {
      {"label W 2 \"About 1 minute\"", status, kAXValueAttribute, "Preparing to copy...", "About 1 minute"},
      {"label W 2 \"About 2 minutes\"", status, kAXTitleAttribute, "Preparing to copy...", "About 2 minutes"},
      {"progress W 0.5", progress, kAXValueAttribute, "0", "0.5"},
      {"close-button W on", closeButton, kAXEnabledAttribute, "0", "1"},
      {"title W \"Copying\"", itself, kAXTitleAttribute, "Copy W", "Copying"},
  };
  int made = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.command);
    // A window of its own for each change.
    std::string name = "w" + std::to_string(++made);
    command(*fixture, "copy " + name + " \"Copy " + name + "\"");
    Ref<Element> copyWindow = waitForWindow(fixture->pid(), "Copy " + name);
    ASSERT_TRUE(copyWindow);
    Ref<Element> element = change.element(copyWindow.get());
    ASSERT_TRUE(element);
    std::string before = change.before == "Copy W" ? "Copy " + name : change.before;
    EXPECT_EQ(described(element.get(), change.attribute), before);
    std::uint64_t requests = system->requests();
    EXPECT_EQ(described(element.get(), change.attribute), before);
    EXPECT_EQ(system->requests(), requests) << "read again with nothing changed";
    std::string line = change.command;
    line.replace(line.find('W'), 1, name);
    command(*fixture, line);
    EXPECT_EQ(described(element.get(), change.attribute), change.after);
  }
}

// A label's events say what text went and what came, and its new name, so neither costs a
// request; and the cache reads the same as the application's answer.
TEST_F(LinuxAccessibilityCacheTest, ALabelsNewTextAndNameAreToldByItsEvents) {
  Ref<Element> status = findDescendant(window.get(), kAXStaticTextRole, "Preparing to copy...");
  ASSERT_TRUE(status);
  ASSERT_EQ(textOf(status.get(), kAXValueAttribute), "Preparing to copy...");
  ASSERT_EQ(textOf(status.get(), kAXTitleAttribute), "Preparing to copy...");
  for (const char* text : {"1.0 MiB of 100.0 MiB", "Größe: 2,5 MiB — fast fertig…", "", "3.0 MiB of 100.0 MiB"}) {
    SCOPED_TRACE(text);
    command(*fixture, std::string("label a 2 \"") + text + "\"");
    system->awaitAccessibilityEventsOf(fixture->pid());
    std::uint64_t requests = system->requests();
    EXPECT_EQ(textOf(status.get(), kAXValueAttribute), text);
    EXPECT_EQ(textOf(status.get(), kAXTitleAttribute), text);
    EXPECT_EQ(system->requests(), requests);
  }
}

// A button's state events say which state changed and how, so its new state costs no request.
TEST_F(LinuxAccessibilityCacheTest, AButtonsNewStateIsToldByItsEvents) {
  Ref<Element> close = findDescendant(window.get(), kAXButtonRole, "Close");
  ASSERT_TRUE(close);
  ASSERT_EQ(described(close.get(), kAXEnabledAttribute), "0");
  for (const char* enabled : {"1", "0", "1"}) {
    SCOPED_TRACE(enabled);
    command(*fixture, std::string("close-button a ") + (enabled[0] == '1' ? "on" : "off"));
    system->awaitAccessibilityEventsOf(fixture->pid());
    std::uint64_t requests = system->requests();
    EXPECT_EQ(described(close.get(), kAXEnabledAttribute), enabled);
    EXPECT_EQ(system->requests(), requests);
  }
}

TEST_F(LinuxAccessibilityCacheTest, AReadOnItsWayWhileTheElementChangesIsNotKept) {
  Ref<Element> status = findDescendant(window.get(), kAXStaticTextRole, "Preparing to copy...");
  ASSERT_TRUE(status);
  command(*fixture, "label a 2 \"First\"");
  // Its name came with the change's event; a new timeout makes the next read a request.
  ASSERT_EQ(AXUIElementSetMessagingTimeout(status.get(), 6.0f), kAXErrorSuccess);
  // The fixture answers that read only after it has changed the label again: the change and
  // the answer cross on the way.
  fixture->send("hang 1");
  ASSERT_TRUE(fixture->waitForLine("ok", 5));
  fixture->send("label a 2 \"Second\"");
  std::string during = textOf(status.get(), kAXTitleAttribute);
  EXPECT_TRUE(during == "First" || during == "Second") << during;
  system->awaitAccessibilityEventsOf(fixture->pid());
  EXPECT_EQ(textOf(status.get(), kAXTitleAttribute), "Second");
}

}  // namespace
