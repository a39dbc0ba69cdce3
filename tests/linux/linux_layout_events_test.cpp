// AXLayoutChanged on the headless desktop: the GTK fixture's stand-in for thunar's "File
// Operation Progress" window tells of each job added to it and ended, and a window tells
// nothing of another's changes; the new job is found below the element the notification names.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "platform/RunLoop.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using tarnwick::testing::attribute;
using tarnwick::testing::findDescendant;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::textOf;

namespace {

constexpr const char* kOperationsTitle = "File Operation Progress";
// The refcon of the subscription that tells of the window's layout being redone.
int relaidOut = 0;

// What a subscription heard: its window (the refcon) and the element that changed.
struct Heard {
  const void* window;
  Ref<Element> subject;
};
std::vector<Heard>* heard = nullptr;

void record(Observer*, Element* subject, String*, void* refcon) {
  heard->push_back({refcon, Ref<Element>::retain(subject)});
}

// Reads what a watcher reads of every element below `element`: its role, title, value and children.
void readBelow(Element* element) {
  textOf(element, kAXRoleAttribute);
  textOf(element, kAXTitleAttribute);
  attribute(element, kAXValueAttribute);
  Ref<Object> children = attribute(element, kAXChildrenAttribute);
  if (const Array* list = as<Array>(children.get()))
    for (const Ref<Object>& child : list->items()) readBelow(as<Element>(child.get()));
}

class LinuxLayoutEventsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    heard = &deliveries;
    fixture = startFixture({"operations w", "job w a \"Copying files\" \"first.bin\"", "copy c \"Copy\""});
    operations = waitForWindow(fixture->pid(), kOperationsTitle);
    copy = waitForWindow(fixture->pid(), "Copy");
    ASSERT_TRUE(operations && copy);
    // As the watcher does: GTK tells of changes only in what a client has read.
    readBelow(operations.get());
    readBelow(copy.get());
    ASSERT_EQ(AXObserverCreate(fixture->pid(), record, observer.InitializeInto()), kAXErrorSuccess);
    CFRunLoopAddSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
    for (Element* window : {operations.get(), copy.get()})
      ASSERT_EQ(AXObserverAddNotification(observer.get(), window, str(kAXLayoutChangedNotification), window),
                kAXErrorSuccess);
    // A running job's progress lays its window out again, as thunar's does twice a second: what
    // the next layout tells is compared with that.
    ASSERT_EQ(AXObserverAddNotification(observer.get(), operations.get(), str(kAXResizedNotification), &relaidOut),
              kAXErrorSuccess);
    command(*fixture, "job-progress w a 0.25 \"1.0 MiB of 4.0 MiB\"");
    ASSERT_TRUE(runUntil([&] { return heardBy(&relaidOut) > 0; }));
    deliveries.clear();
  }
  void TearDown() override {
    if (observer) CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
    observer.reset();
    deliveries.clear();
    heard = nullptr;
    operations.reset();
    copy.reset();
    fixture.reset();
    LinuxDesktopTest::TearDown();
  }

  std::size_t heardBy(const void* window) const {
    std::size_t n = 0;
    for (const Heard& each : deliveries) n += each.window == window ? 1 : 0;
    return n;
  }
  // Carries out the fixture's command and waits for the operations window to hear of it; then
  // long enough for anything else to arrive.
  void change(const std::string& line) {
    std::size_t before = heardBy(operations.get());
    command(*fixture, line);
    ASSERT_TRUE(runUntil([&] { return heardBy(operations.get()) > before; })) << line;
    system->awaitAccessibilityEventsOf(fixture->pid());
    runUntil([] { return false; }, 0.1);
  }

  std::unique_ptr<tarnwick::testing::ChildProcess> fixture;
  Ref<Element> operations, copy;
  Ref<Observer> observer;
  std::vector<Heard> deliveries;
};

TEST_F(LinuxLayoutEventsTest, AJobAddedAndAJobEndedAreEachToldToTheirWindowOnly) {
  change("job w b \"Copying files\" \"second.bin\"");
  ASSERT_FALSE(deliveries.empty());
  // What changed is below the window: the window is among its ancestors.
  Ref<Element> above = deliveries.front().subject;
  while (above && above.get() != operations.get()) {
    Ref<Object> parent = attribute(above.get(), kAXParentAttribute);
    above = Ref<Element>::retain(as<Element>(parent.get()));
  }
  EXPECT_TRUE(above) << "the subject is not below the window";
  std::size_t added = heardBy(operations.get());
  // As the watcher does once told: the new job is read.
  EXPECT_TRUE(findDescendant(operations.get(), kAXStaticTextRole, "second.bin"));

  change("job-end w b");
  EXPECT_GT(heardBy(operations.get()), added);
  EXPECT_EQ(heardBy(copy.get()), 0u);
}

TEST_F(LinuxLayoutEventsTest, NothingIsToldOnceTheSubscriptionIsRemoved) {
  ASSERT_EQ(AXObserverRemoveNotification(observer.get(), operations.get(), str(kAXLayoutChangedNotification)),
            kAXErrorSuccess);
  command(*fixture, "job w b \"Copying files\" \"second.bin\"");
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(heardBy(operations.get()), 0u);
}

// The watcher finds a copy added to a watched window by walking what the notification names.
// GTK 3 answers Cache.GetItems without a silently packed child, so each new element is read.
TEST_F(LinuxLayoutEventsTest, TheNewJobIsFoundBelowTheSubject) {
  std::uint64_t before = system->requests();
  change("job w b \"Copying files\" \"second.bin\"");
  std::uint64_t told = system->requests() - before;
  before = system->requests();
  Ref<Element> title = findDescendant(deliveries.front().subject.get(), kAXStaticTextRole, "second.bin");
  std::uint64_t found = system->requests() - before;
  EXPECT_TRUE(title) << "the new job is not below the subject";
  std::printf("telling of the new job: %llu requests; finding its file's name below the subject: %llu requests\n",
              static_cast<unsigned long long>(told), static_cast<unsigned long long>(found));
}

}  // namespace
