// The notification bridge: what the application registers, what each posting form hands to
// the framework, and what a click on a notification does.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>

#include "app/TarnwickAppDelegate.h"
#include "platform/Notifications.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/SimLog.h"
#include "platform/sim/SimNotifications.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"

using namespace platform;

namespace {

constexpr const char* kApp = "AXApplication\n";
constexpr const char* kFinderPath = "/System/Library/CoreServices/Finder.app";

// A null prints as "<null>", so an absent title or context fails a comparison instead of crashing
// the test.
std::string text(const Object* value) { return value ? value->description() : "<null>"; }

// Everything a test needs, torn down at once so that the live count can be checked after.
struct World {
  // The order of the members matters: the process manager and the workspace are built on the
  // desktop, and members are destroyed in reverse, so the desktop goes last.
  sim::Desktop desktop;
  sim::SimProcessManager processes{desktop};
  sim::SimWorkspace workspace{desktop, processes};
  sim::SimNotifications notifications;
  TarnwickAppDelegate delegate;
};

// Each test starts with Finder and Mail running and the application's delegate registered, and
// ends with a check that no object leaked.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    finder = desktop.launch({"com.apple.finder", "Finder", kFinderPath}, kApp);
    mail = desktop.launch({"com.apple.mail", "Mail", "/Applications/Mail.app"}, kApp);
    // The pids start at -1, so a failed launch stops the test here before a click action can be
    // judged against it.
    ASSERT_GT(finder, 0);
    ASSERT_GT(mail, 0);
    // The posting tests compare against this very object, so its bytes do not matter to them.
    delegate.iconData = Data::create({'I', 'I', 42, 0, 7});
    GrowlApplicationBridge::setGrowlDelegate(&delegate);
    // Requests made during the launches are forgotten, so a later total of zero speaks for the
    // test's own steps.
    desktop.resetRequests();
  }
  void TearDown() override {
    // The scope goes first, releasing the objects the test handled by plain pointer, then the
    // world with what it still holds. Only then can the live count be back at its starting value.
    // The reference members must not be used after the world is reset.
    scope.reset();
    world.reset();
    EXPECT_EQ(Object::liveCount(), before);
  }

  // Posts a notification carrying `context` as the watcher does, clicks it and lets the
  // main run loop deliver the click.
  void postAndClick(Object* context) {
    // The name also serves as the title, and the context is passed through as it is, null
    // included.
    delegate.nortifyWithGrowlWithName_title_description_clickContext(
        str(kFileCopyProgressNotification), str(kFileCopyProgressNotification), str("42% Copying"), context);
    // Notifications are clicked by their index in the posted list, counted from zero, so the last
    // one is the one just posted. This needs the list to be recorded.
    notifications.click(notifications.posted().size() - 1);
    desktop.runLoop().runUntilIdle();
  }

  // Members are initialized in the order they are declared, so the count is taken before the world
  // creates its first object. The references below need the world to exist already, and the scope
  // comes last so that it covers only the test.
  const std::size_t before = Object::liveCount();
  std::optional<World> world{std::in_place};
  sim::Desktop& desktop = world->desktop;
  sim::SimProcessManager& processes = world->processes;
  sim::SimWorkspace& workspace = world->workspace;
  sim::SimNotifications& notifications = world->notifications;
  TarnwickAppDelegate& delegate = world->delegate;
  std::optional<ReleaseScope> scope{std::in_place};
  pid_t finder = -1;
  pid_t mail = -1;
};

// --- registration ---

TEST_F(Bridge, BecomingTheDelegateRegistersTheApplicationAndItsNotifications) {
  // SetUp has already made the delegate known, which must have registered exactly once.
  EXPECT_EQ(notifications.registrationCount(), 1u);
  const Dictionary* registration = notifications.registration();
  ASSERT_TRUE(registration);
  // The entries are indexed next, so a wrong count has to stop the test.
  ASSERT_EQ(registration->count(), 3u);
  EXPECT_EQ(registration->entries()[0].first, "ApplicationName");
  EXPECT_EQ(registration->entries()[1].first, "AllNotifications");
  EXPECT_EQ(registration->entries()[2].first, "DefaultNotifications");
  EXPECT_EQ(text(registration),
            "{ApplicationName = Tarnwick; AllNotifications = (File Copy Complete, File Copy Progress, File Copy Stopped, "
            "File Copy Failed); DefaultNotifications = (File Copy Complete, File Copy Progress, File Copy Stopped, "
            "File Copy Failed)}");
  // Both lists print alike, so the text above cannot tell that the first is a mutable array and
  // the second is not.
  EXPECT_TRUE(as<Array>(registration->get("AllNotifications"))->isMutable());
  EXPECT_FALSE(as<Array>(registration->get("DefaultNotifications"))->isMutable());
}

// --- click contexts and posting ---

TEST_F(Bridge, BothClickContextMakersGiveExactlyTypeAndData) {
  // Both makers get the same strings and must give the same two entries in the same order, since
  // the printed form is compared.
  for (Dictionary* context : {delegate.makeClickContext_data(str("Launch Process"), str("TextEdit")),
                              delegate.makeClickContext_dataString(str("Launch Process"), str("TextEdit"))}) {
    ASSERT_TRUE(context);
    EXPECT_EQ(text(context), "{TYPE = Launch Process; DATA = TextEdit}");
  }
}

// Wraps a posting method so that the four can run through one loop. A form without a context
// parameter ignores the one it is given, and `carriesContext` says which result to expect.
struct PostingForm {
  const char* form;
  std::function<void(TarnwickAppDelegate&, Object* context)> post;
  const char* title;
  bool carriesContext;
};

// Where a form takes no title, the notification's name is used as its title. Where it takes no
// context, the posted one is null.
TEST_F(Bridge, EachPostingFormPostsOneNotificationWithTheIconPriorityZeroNotSticky) {
  String* name = str(kFileCopyCompleteNotification);
  String* description = str("3 items copied");
  const PostingForm forms[] = {
      {"name, title, description, context",
       [&](TarnwickAppDelegate& d, Object* c) {
         d.nortifyWithGrowlWithName_title_description_clickContext(name, str("Done"), description, c);
       },
       "Done", true},
      {"name, title, description",
       [&](TarnwickAppDelegate& d, Object*) { d.nortifyWithGrowlWithName_title_description(name, str("Done"), description); },
       "Done", false},
      {"name, description, context",
       [&](TarnwickAppDelegate& d, Object* c) { d.nortifyWithGrowlWithName_description_clickContext(name, description, c); },
       kFileCopyCompleteNotification, true},
      {"name, description",
       [&](TarnwickAppDelegate& d, Object*) { d.nortifyWithGrowlWithName_description(name, description); },
       kFileCopyCompleteNotification, false},
  };
  for (const PostingForm& form : forms) {
    SCOPED_TRACE(form.form);
    Dictionary* context = delegate.makeClickContext_dataString(str(kClickActivateProcess), str("com.apple.finder"));
    // The posted list grows through the loop, so each form is judged by what it adds.
    std::size_t count = notifications.posted().size();
    form.post(delegate, context);
    ASSERT_EQ(notifications.posted().size(), count + 1);
    const GrowlNotification& posted = notifications.posted().back();
    EXPECT_EQ(text(posted.title.get()), form.title);
    EXPECT_EQ(text(posted.description.get()), "3 items copied");
    EXPECT_EQ(text(posted.notificationName.get()), kFileCopyCompleteNotification);
    // Pointers are compared here and for the context below: the framework must get the same
    // objects, not equal copies.
    EXPECT_EQ(posted.iconData.get(), delegate.iconData.get());
    EXPECT_EQ(posted.priority, 0);
    EXPECT_FALSE(posted.isSticky);
    EXPECT_EQ(posted.clickContext.get(), form.carriesContext ? context : nullptr);
  }
  // Posting alone must neither ask anything of another application nor open, select or launch
  // anything.
  EXPECT_EQ(desktop.totalRequests(), 0u);
  EXPECT_TRUE(workspace.untouched());
}

// --- click actions ---

// What the workspace and the process manager were asked to do.
struct Outcome {
  std::vector<std::string> openedURLs;
  std::vector<sim::SelectedFile> selectedFiles;
  std::vector<std::string> launchedApplications;
  std::vector<std::string> broughtToFront;  // bundle identifiers
  bool operator==(const Outcome&) const = default;
};

// Prints counts for the first three lists and names only for the applications brought forward,
// which is enough to see which kind of action ran.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << "opened " << outcome.openedURLs.size() << ", selected " << outcome.selectedFiles.size() << ", launched "
      << outcome.launchedApplications.size() << ", to the front:";
  for (const std::string& bundle : outcome.broughtToFront) out << ' ' << bundle;
  return out;
}

struct ClickCase {
  const char* type;
  const char* data;
  Outcome expected;
};

void PrintTo(const ClickCase& click, std::ostream* out) { *out << '"' << click.type << "\" \"" << click.data << '"'; }

class ClickAction : public Bridge, public ::testing::WithParamInterface<ClickCase> {
 protected:
  Outcome observed() const {
    Outcome outcome{workspace.openedURLs(), workspace.selectedFiles(), workspace.launchedApplications(), {}};
    for (const sim::FrontProcessRequest& request : processes.frontProcessRequests()) {
      const sim::Application* application = desktop.application(request.pid);
      // A request for an unknown pid is recorded as "?", so it shows up as a mismatch instead of
      // being passed over.
      outcome.broughtToFront.push_back(application ? application->info.bundleIdentifier : "?");
      // Bringing a process to the front must be asked for without any option.
      EXPECT_EQ(request.options, 0u);
    }
    return outcome;
  }
};

TEST_P(ClickAction, RunsItsOneActionOnTheMainRunLoopAndNothingElse) {
  const ClickCase& click = GetParam();
  // The two strings are temporaries that live until the whole statement ends, so they outlast the
  // post, the click and its delivery.
  postAndClick(delegate.makeClickContext_dataString(String::create(click.type).get(), String::create(click.data).get()));
  EXPECT_EQ(observed(), click.expected);
  EXPECT_EQ(desktop.totalRequests(), 0u);  // no accessibility request
}

// The lists in each outcome are opened URLs, selected files, launched applications and bundles
// brought to the front. A revealed file comes with the folder that holds it: a trailing slash is
// ignored when finding the folder but kept in the path, so "/Users/me/Backup/" is shown in
// "/Users/me", and a file at the top is shown in "/". Types and bundle identifiers must match in
// case and spaces.
const ClickCase kClickCases[] = {
    {"Open URL", "http://example.com/files?id=7", {{"http://example.com/files?id=7"}, {}, {}, {}}},
    {"Reveal In Finder", "/Users/me/Backup/report.pdf", {{}, {{"/Users/me/Backup/report.pdf", "/Users/me/Backup"}}, {}, {}}},
    {"Reveal In Finder", "/Users/me/Backup/", {{}, {{"/Users/me/Backup/", "/Users/me"}}, {}, {}}},
    {"Reveal In Finder", "/report.pdf", {{}, {{"/report.pdf", "/"}}, {}, {}}},
    {"Activate Process", "com.apple.finder", {{}, {}, {}, {"com.apple.finder"}}},
    {"Launch Process", "TextEdit", {{}, {}, {"TextEdit"}, {}}},
    // Exact comparison only.
    {"open url", "http://example.com/", {}},
    {"Activate process", "com.apple.finder", {}},
    {"Launch Process ", "TextEdit", {}},
    {"Quit Process", "com.apple.finder", {}},
    {"", "com.apple.finder", {}},
    // Targets that cannot be found.
    {"Activate Process", "com.example.gone", {}},
    {"Activate Process", "com.apple.Finder", {}},
    {"Open URL", "not a url", {}},
    {"Open URL", "", {}},
};

// Named by the type's letters and the case's index.
std::string caseName(const ::testing::TestParamInfo<ClickCase>& info) {
  // Types repeat in the table, so the index is what makes names unique: the reveal cases are
  // RevealInFinder_1 to RevealInFinder_3, and the empty type is _10.
  std::string name;
  for (const char* c = info.param.type; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickAction, ::testing::ValuesIn(kClickCases), caseName);

TEST_F(Bridge, ActivateProcessBringsTheFirstOfSeveralInstancesToTheFront) {
  // The second instance has the same bundle identifier but another path and a later launch. The
  // one launched in SetUp must still be chosen.
  desktop.launch({"com.apple.finder", "Finder", "/Volumes/Other/Finder.app"}, kApp);
  postAndClick(delegate.makeClickContext_dataString(str(kClickActivateProcess), str("com.apple.finder")));
  ASSERT_EQ(processes.frontProcessRequests().size(), 1u);
  EXPECT_EQ(processes.frontProcess(), finder);
  EXPECT_FALSE(processes.frontWindowOnly());
}

TEST_F(Bridge, AMissingOrMalformedContextDoesNothing) {
  // The contexts are handed to the delegate directly, without a post or a click: none at all, a
  // bare string, one without DATA, and two with a number where a string belongs. None may crash or
  // start an action, even when the other entry is valid.
  Ref<Dictionary> typeOnly = Dictionary::create();
  typeOnly->set("TYPE", String::create("Launch Process"));
  Ref<Dictionary> numberData = Dictionary::create();
  numberData->set("TYPE", String::create("Launch Process"));
  numberData->set("DATA", Number::integer(7));
  Ref<Dictionary> numberType = Dictionary::create();
  numberType->set("TYPE", Number::integer(1));
  numberType->set("DATA", String::create("TextEdit"));
  // The casts give the list a single element type, since the pointers differ in theirs.
  for (Object* context : {static_cast<Object*>(nullptr), static_cast<Object*>(str("Launch Process")),
                          static_cast<Object*>(typeOnly.get()), static_cast<Object*>(numberData.get()),
                          static_cast<Object*>(numberType.get())})
    delegate.growlNotificationWasClicked(context);
  EXPECT_TRUE(workspace.untouched());
  EXPECT_TRUE(processes.frontProcessRequests().empty());
}

// --- a server that is away ---

// Posts as the watcher does, with the context that brings the Finder to the front.
void postAsTheWatcher(TarnwickAppDelegate& delegate, const char* name, const std::string& description) {
  // The reference to the description made here ends with this call, so a notification kept for
  // later has to hold one of its own.
  delegate.nortifyWithGrowlWithName_title_description_clickContext(
      str(name), str(name), String::create(description).get(),
      delegate.makeClickContext_dataString(str(kClickActivateProcess), str("com.apple.finder")));
}

std::vector<std::string> namesAndDescriptions(const std::vector<GrowlNotification>& posted) {
  std::vector<std::string> shown;
  // An empty description leaves "File Copy Complete: " with its trailing space, and the lists
  // below expect it.
  for (const GrowlNotification& notification : posted)
    shown.push_back(text(notification.notificationName.get()) + ": " + text(notification.description.get()));
  return shown;
}

TEST_F(Bridge, EndsPostedWhileTheServerIsAwayAreShownOnceWhenItComesBackAProgressIsNot) {
  // With the server away, one progress and two ends are posted. Only the ends are kept, in their
  // order, and running the loop does not show them early.
  notifications.setServerRunning(false);
  postAsTheWatcher(delegate, kFileCopyProgressNotification, "42%\nAbout a minute");
  postAsTheWatcher(delegate, kFileCopyCompleteNotification, "");
  postAsTheWatcher(delegate, kFileCopyStoppedNotification, "The copy was stopped before it finished.");
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(notifications.posted().empty());

  notifications.setServerRunning(true);
  EXPECT_TRUE(notifications.posted().empty());  // its return is heard on the main run loop
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(namesAndDescriptions(notifications.posted()),
            (std::vector<std::string>{"File Copy Complete: ",
                                      "File Copy Stopped: The copy was stopped before it finished."}));
  for (const GrowlNotification& posted : notifications.posted()) {
    // A kept end must come back complete, with its title, icon and context, or a click on it would
    // have nothing to act on.
    EXPECT_EQ(text(posted.title.get()), text(posted.notificationName.get()));
    EXPECT_EQ(posted.iconData.get(), delegate.iconData.get());
    EXPECT_EQ(text(posted.clickContext.get()), "{TYPE = Activate Process; DATA = com.apple.finder}");
  }

  // The click shows that the kept context still works: the Finder comes to the front through one
  // request.
  notifications.click(0);
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(processes.frontProcess(), finder);
  EXPECT_EQ(processes.frontProcessRequests().size(), 1u);
  EXPECT_EQ(desktop.totalRequests(), 0u);

  // Once each: another return, or another notification shown, brings nothing more.
  notifications.setServerRunning(false);
  // Two ends were shown before, and the new post makes three. A total of five would mean that the
  // kept ones were shown again.
  notifications.setServerRunning(true);
  desktop.runLoop().runUntilIdle();
  postAsTheWatcher(delegate, kFileCopyCompleteNotification, "next copy");
  EXPECT_EQ(notifications.posted().size(), 3u);
}

TEST_F(Bridge, AnEndNotShownIsPostedRightAfterTheNextNotificationThatIs) {
  // The server is back before the post, but the run loop has not yet delivered the news. A post
  // that gets through is therefore a second way for kept ends to be shown, and it must leave
  // nothing for the first.
  notifications.setServerRunning(false);
  postAsTheWatcher(delegate, kFileCopyCompleteNotification, "kept");
  notifications.setServerRunning(true);
  // Shown before the return is heard: the kept end follows it at once, and the return then
  // finds nothing kept.
  postAsTheWatcher(delegate, kFileCopyProgressNotification, "10%\nAbout a minute");
  EXPECT_EQ(namesAndDescriptions(notifications.posted()),
            (std::vector<std::string>{"File Copy Progress: 10%\nAbout a minute", "File Copy Complete: kept"}));
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(notifications.posted().size(), 2u);
}

TEST_F(Bridge, BeyondThirtyTwoKeptEndsTheOldestAreDroppedWithOneLogLine) {
  // The log is captured before the posts so that it sees the message.
  sim::SimLog log;
  notifications.setServerRunning(false);
  // 34 ends are two more than are kept, so numbers 1 and 2 are dropped. Both drops together give
  // one log line, not one each.
  for (int copy = 1; copy <= 34; ++copy)
    postAsTheWatcher(delegate, kFileCopyCompleteNotification, std::to_string(copy));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "More than 32 notifications wait for a notification server: the oldest are dropped"}));
  notifications.setServerRunning(true);
  desktop.runLoop().runUntilIdle();
  std::vector<std::string> expected;
  // Numbers 3 to 34 are the 32 that remain, still in the order they were posted.
  for (int copy = 3; copy <= 34; ++copy) expected.push_back("File Copy Complete: " + std::to_string(copy));
  EXPECT_EQ(namesAndDescriptions(notifications.posted()), expected);
}

// --- the framework's side of clicks ---

// A delegate that only records what comes back.
struct RecordingDelegate : GrowlApplicationBridgeDelegate {
  Dictionary* registrationDictionaryForGrowl() override { return nullptr; }
  // Holds its own reference to each context, so the tests can compare pointers after delivery.
  void growlNotificationWasClicked(Object* context) override { clicked.push_back(Ref<Object>::retain(context)); }
  void growlIsReady() override { ++ready; }
  std::vector<Ref<Object>> clicked;
  int ready = 0;
};

// The application's delegate still does the posting, but the recorder takes its place as the
// receiver, so clicks are noted and not acted on.
class Clicks : public Bridge {
 protected:
  void SetUp() override {
    Bridge::SetUp();
    GrowlApplicationBridge::setGrowlDelegate(&recorder);
  }
  void TearDown() override {
    // The recorder is a member and outlives the base class's TearDown, so contexts it still held
    // would count there as leaked.
    recorder.clicked.clear();
    Bridge::TearDown();
  }
  // Returns the context so that a test can recognise the same object when it comes back. The
  // pointer is good only while something else holds the object, normally the fixture's scope.
  Dictionary* post(const char* data) {
    Dictionary* context = delegate.makeClickContext_dataString(str(kClickActivateProcess), str(data));
    delegate.nortifyWithGrowlWithName_description_clickContext(str(kFileCopyCompleteNotification), str("done"), context);
    return context;
  }
  RecordingDelegate recorder;
};

TEST_F(Clicks, TheSameContextComesBackOnceOnTheMainRunLoop) {
  Dictionary* first = post("first");
  Dictionary* second = post("second");
  // The later notification is clicked first, which shows that clicks are delivered in the order
  // they were made and not in the order of posting.
  notifications.click(1);
  notifications.click(0);
  notifications.click(1);  // already clicked: gone
  EXPECT_TRUE(recorder.clicked.empty());  // not before the run loop handles it

  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(recorder.clicked.size(), 2u);
  EXPECT_EQ(recorder.clicked[0].get(), second);
  EXPECT_EQ(recorder.clicked[1].get(), first);
}

TEST_F(Clicks, NothingComesBackForNotificationsWithoutContextOrNotPostedHereOrDismissed) {
  // Index 0 has no context and index 1 is dismissed before its click. Index 7 is beyond what was
  // posted here. None of the three clicks may reach the recorder or fail.
  delegate.nortifyWithGrowlWithName_description(str(kFileCopyCompleteNotification), str("no context"));
  post("dismissed");
  notifications.click(0);
  notifications.dismiss(1);
  notifications.click(1);
  notifications.click(7);  // another application's notification
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(recorder.clicked.empty());
}

TEST_F(Clicks, ANotificationClosesAfterItsDisplayTimeUnlessSticky) {
  Dictionary* early = post("clicked while shown");
  post("closed by then");
  Dictionary* sticky = delegate.makeClickContext_dataString(str(kClickActivateProcess), str("sticky"));
  // Goes to the framework's own posting call, because the delegate's forms post notifications that
  // are not sticky.
  GrowlApplicationBridge::notifyWithTitle_description_notificationName_iconData_priority_isSticky_clickContext(
      str("Sticky"), str("stays"), str(kFileCopyCompleteNotification), nullptr, 0, true, sticky);
  // Half a second before the display time ends, the first notification can still be clicked. One
  // more second goes half a second past it, so the second has closed by itself and its click
  // brings nothing, while the sticky one still answers.
  desktop.runLoop().advance(sim::SimNotifications::kDisplaySeconds - 0.5);
  notifications.click(0);
  desktop.runLoop().advance(1);
  EXPECT_EQ(desktop.runLoop().timerCount(), 0u);  // the sticky one arms nothing
  notifications.click(1);
  notifications.click(2);
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(recorder.clicked.size(), 2u);
  EXPECT_EQ(recorder.clicked[0].get(), early);
  EXPECT_EQ(recorder.clicked[1].get(), sticky);
}

TEST_F(Clicks, AClickHandledAfterTheFrameworkIsGoneOrTheDelegateRemovedDoesNothing) {
  post("a");
  notifications.click(0);
  // The click is already queued when the delegate is removed, so the receiver has to be looked up
  // on delivery and not when the click is made.
  GrowlApplicationBridge::setGrowlDelegate(nullptr);
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(recorder.clicked.empty());

  // A framework that goes away with a click still queued.
  std::optional<sim::SimNotifications> framework{std::in_place};
  // The recorder was removed above and is set again, so an empty list at the end comes from the
  // framework being gone and not from a missing receiver.
  GrowlApplicationBridge::setGrowlDelegate(&recorder);
  post("c");
  framework->click(0);
  framework.reset();
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(recorder.clicked.empty());
}

TEST_F(Clicks, AServerThatWentAwayTookItsNotificationsAndSaysOnceOnTheMainRunLoopWhenItIsBack) {
  post("before");
  // Going away twice and coming back twice must count as one change each, so the recorder hears a
  // single return, and only from the run loop.
  notifications.setServerRunning(false);
  notifications.setServerRunning(false);
  notifications.click(0);
  EXPECT_FALSE(notifications.serverRunning());
  notifications.setServerRunning(true);
  notifications.setServerRunning(true);
  EXPECT_EQ(recorder.ready, 0);
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(recorder.ready, 1);

  post("after");
  // The numbering goes on across the server's absence: "before" keeps index 0 although it can no
  // longer be clicked, and "after" is index 1.
  notifications.click(0);  // went with the server
  notifications.click(1);
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(recorder.clicked.size(), 1u);
  EXPECT_EQ(text(recorder.clicked[0].get()), "{TYPE = Activate Process; DATA = after}");
}

TEST_F(Clicks, OnlyTheLastContextsAreKeptTheOldestPostedForgottenFirst) {
  constexpr std::size_t kKept = 256;
  std::vector<Dictionary*> contexts;
  // The loop runs 257 times, one more than are kept. Each turn posts a context and then a
  // notification without one, so context i is at index 2 * i: the first is forgotten, contexts[1]
  // is at index 2 and contexts[256] at index 512.
  for (std::size_t i = 0; i <= kKept; ++i) {
    contexts.push_back(post(std::to_string(i).c_str()));
    // Keeps nothing, so it pushes no context out.
    delegate.nortifyWithGrowlWithName_description(str(kFileCopyCompleteNotification), str("no context"));
  }
  notifications.click(0);          // the first posted: forgotten
  notifications.click(2);          // the second: the oldest kept
  notifications.click(2 * kKept);  // the last
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(recorder.clicked.size(), 2u);
  EXPECT_EQ(recorder.clicked[0].get(), contexts[1]);
  EXPECT_EQ(recorder.clicked[1].get(), contexts[kKept]);
}

TEST_F(Clicks, ClickedAndDismissedNotificationsMakeRoomForNewContexts) {
  constexpr std::size_t kKept = 256;
  // Exactly 256 contexts are posted, at indexes 0 to 255, which fills the room. One click and one
  // dismissal free two places, and two new posts take them, so the oldest must still be there.
  Dictionary* oldest = post("oldest");
  for (std::size_t i = 1; i < kKept; ++i) post("more");
  notifications.click(1);
  notifications.dismiss(2);
  desktop.runLoop().runUntilIdle();
  post("one more");
  post("and another");
  notifications.click(0);
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(recorder.clicked.size(), 2u);
  // The first click delivered was the one on index 1, so the oldest is second.
  EXPECT_EQ(recorder.clicked[1].get(), oldest);
}

TEST_F(Clicks, ACentreThatKeepsNoHistoryLeavesMemoryFlatAndClicksStillComeBack) {
  // With recording off the posted list stays empty, and only the running count tells a
  // notification's index.
  notifications.setRecording(false);
  auto postMany = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // Each post gets a scope of its own. Without it the fixture's scope would hold the contexts
      // until the end, and the live count would grow whatever the framework did.
      ReleaseScope each;
      post("many");
    }
  };
  // The first 256 posts fill the room for contexts, so the count is taken when holding them is
  // already paid for. From then on each new context must push an old one out.
  postMany(256);
  const std::size_t kept = Object::liveCount();
  postMany(5000);
  EXPECT_EQ(Object::liveCount(), kept);
  EXPECT_TRUE(notifications.posted().empty());
  EXPECT_EQ(notifications.postedCount(), 256u + 5000u);

  Dictionary* last = post("last");
  // This is the 5257th post, so its index is 5256, and its context is found although no list of
  // posts exists.
  notifications.click(notifications.postedCount() - 1);
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(recorder.clicked.size(), 1u);
  EXPECT_EQ(recorder.clicked[0].get(), last);
}

TEST(BridgeUninstalled, PostingAndBecomingTheDelegateWithoutAFrameworkDoNothing) {
  // There is no fixture here, so no framework exists. The inner block releases the strings and the
  // delegate before the live count is compared.
  const std::size_t before = Object::liveCount();
  {
    ReleaseScope scope;
    TarnwickAppDelegate delegate;
    GrowlApplicationBridge::setGrowlDelegate(&delegate);
    delegate.nortifyWithGrowlWithName_description(str(kFileCopyCompleteNotification), str("nobody listens"));
  }
  EXPECT_EQ(Object::liveCount(), before);
}

}  // namespace
