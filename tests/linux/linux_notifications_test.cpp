// Notifications through org.freedesktop.Notifications, each test on a bus of its own with the
// fake server: what a post sends, which names are posted, clicks and closes coming back, no
// server at all, a server that restarts, one that does not answer, and the bound on what is kept.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/LinuxNotifications.h"
#include "platform/sim/SimLog.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tests/linux/support/PrivateBus.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

// Every comparison of these with a received line works because the server prints the name as the
// notification's summary.
constexpr const char* kProgress = "File Copy Progress";
constexpr const char* kComplete = "File Copy Complete";
constexpr const char* kFailed = "File Copy Failed";

// One copy's notification: its progress at `percent`, or its end when `percent` is below 0.
GrowlNotification copyNotification(std::uint64_t key, int percent, Transfer::Stage end = Transfer::Stage::Done,
                                   const std::string& destination = "") {
  // A percent of 0 still counts as running, and `end` is then ignored: copyNotification(2, 5,
  // Transfer::Stage::Running, ...) is progress at 5%, while copyNotification(2, -1,
  // Transfer::Stage::Failed, ...) is an end.
  bool running = percent >= 0;
  // Any end other than Done gets the failed name.
  GrowlNotification notification =
      notificationNamed(running ? kProgress : end == Transfer::Stage::Done ? kComplete : kFailed);
  // An end has no description, so the body the tests expect for it is the heading alone, while
  // progress has the percentage on a second line.
  notification.description = String::create(running ? std::to_string(percent) + "%" : "");
  notification.transfer.stage = running ? Transfer::Stage::Running : end;
  // The key is what ties one copy's posts together: a later post with the same key replaces the
  // earlier notification instead of adding one.
  notification.transfer.key = key;
  notification.transfer.percent = percent;
  notification.transfer.heading = "Copying files to \"dest" + std::to_string(key) + "\"...";
  notification.transfer.destination = destination;
  return notification;
}

// Each test gets a new fixture, hence its own bus, delegate and service, and starts its own server
// when it needs one. The helpers wait by turning the run loop, since the server's answers and
// signals reach the service only there, and they report a timeout through what they return.
class LinuxNotificationsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    // When this fails, the test body is skipped but TearDown still runs, with `service` null.
    ASSERT_TRUE(bus.connection()) << "the private bus did not start";
    service = std::make_unique<lnx::LinuxNotifications>(bus.connection());
    // The service gets the address of a fixture member, so it must not outlive the delegate. It is
    // set before any post, because the delegate's lists decide which names go out.
    service->setDelegate(&delegate);
  }
  void TearDown() override {
    // The service goes first, while the bus connection and the delegate it was given still exist.
    service.reset();
    LinuxDesktopTest::TearDown();
  }

  // The fake server on this test's bus, once the service has seen it.
  std::unique_ptr<ChildProcess> startServer(const std::vector<std::string>& options = {}) {
    // The environment puts the server on this test's private bus, where the service is listening,
    // and not on the session's.
    auto server = startNotificationServer(options, {bus.environment()});
    // A post made before the service has seen the server is dropped, not queued, so tests must not
    // post until this wait is over.
    EXPECT_TRUE(runUntil([&] { return !service->serverName().empty(); })) << "the service never saw the server";
    return server;
  }
  // Posts and waits, the run loop taking the answer meanwhile, for the server to print the
  // Notify it was sent as its `serverIdentifier`th.
  std::string postAndReceive(ChildProcess& server, const GrowlNotification& notification, int serverIdentifier) {
    service->notify(notification);
    // The trailing space keeps "Notify 1 " from matching "Notify 10 ".
    std::string prefix = "Notify " + std::to_string(serverIdentifier) + " ";
    if (!runUntil([&] {
          server.collect(0);
          return server.output().find(prefix) != std::string::npos;
        }))
      return "nothing received; the server said: " + server.output(true);
    const std::string& output = server.output();
    // Cuts out just the one line, from its "Notify" up to the line break, so that a test can
    // compare it whole.
    std::size_t start = output.find(prefix);
    return output.substr(start, output.find('\n', start) - start);
  }
  // Posts with `context`, the server's `serverIdentifier`th, clicks it there and waits for
  // the click to come back; the contexts clicked so far.
  std::vector<std::string> clicksAfterPostingAndClicking(ChildProcess& server, const std::string& context,
                                                         int serverIdentifier) {
    postAndReceive(server, notificationNamed(kProgress, context), serverIdentifier);
    command(server, "click " + std::to_string(serverIdentifier));
    // Waits for one click more than there are now. A timeout is not reported here: the returned
    // list then lacks the context and the caller's comparison fails.
    clicksCome(delegate.clicks.size() + 1);
    return delegate.clicks;
  }
  // Waits until the delegate has `count` clicks.
  bool clicksCome(std::size_t count) {
    // More clicks than `count` also end the wait, so the tests compare the whole list afterwards
    // to catch an unexpected one.
    return runUntil([&] { return delegate.clicks.size() >= count; });
  }

  // Every Notify line the server printed, once it printed its `last`th.
  std::vector<std::string> notifiesUpTo(ChildProcess& server, int last) {
    std::string prefix = "Notify " + std::to_string(last) + " ";
    // The result is dropped on purpose of the callers' checks: after a timeout fewer lines come
    // back, and their size or content comparison fails.
    runUntil([&] {
      server.collect(0);
      return server.output().find(prefix) != std::string::npos;
    });
    std::vector<std::string> lines;
    std::istringstream output(server.output());
    // The output accumulates from the server's start, so a later call returns the earlier
    // notifications again. Other lines the server prints are left out.
    for (std::string line; std::getline(output, line);)
      if (line.starts_with("Notify ")) lines.push_back(line);
    return lines;
  }

  // Members are destroyed in reverse order, so the bus, declared first, outlasts the delegate and
  // the service.
  PrivateBus bus;
  // "Off" is in the first list but not in the second, which makes it a registered name that is not
  // switched on.
  RecordingDelegate delegate{{kProgress, kComplete, kFailed, "Off"}, {kProgress, kComplete, kFailed}};
  std::unique_ptr<lnx::LinuxNotifications> service;
};

// Each case compares the whole printed call, so an extra or missing hint fails too. Priorities -1,
// 0 and 2 become urgency bytes 0, 1 and 2, and a sticky notification has the final timeout 0 in
// place of -1.
TEST_F(LinuxNotificationsTest, PostsTheFieldsTheServerAsksFor) {
  // The size explains the numbers expected below: 16 pixels of 4 channels make a rowstride of 64,
  // and 8 such rows make 512 bytes.
  const Ref<Data> icon = pngImage(16, 8);
  struct Case {
    const char* what;
    std::vector<std::string> serverOptions;
    const char* description;
    int priority;
    bool sticky;
    Ref<Data> icon;
    const char* received;
  } cases[] = {
      {"a plain notification",
       {},
       "42% About a minute",
       0,
       false,
       nullptr,
       "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', '42% About a minute', ['default', 'Show'], "
       "{'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>}, -1)"},
      {"text a server without markup shows as it is",
       {},
       "\"a<b\" & c",
       0,
       false,
       nullptr,
       "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', '\"a<b\" & c', ['default', 'Show'], "
       "{'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>}, -1)"},
      {"text escaped for a server that reads markup",
       {"--capabilities=actions,body,body-markup"},
       "\"a<b\" & c",
       0,
       false,
       nullptr,
       "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', '&quot;a&lt;b&quot; &amp; c', ['default', 'Show'], "
       "{'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>}, -1)"},
      {"a low priority",
       {},
       "x",
       -1,
       false,
       nullptr,
       "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', 'x', ['default', 'Show'], "
       "{'urgency': <byte 0x00>, 'desktop-entry': <'tarnwick'>}, -1)"},
      {"a high priority, sticky",
       {},
       "x",
       2,
       true,
       nullptr,
       "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', 'x', ['default', 'Show'], "
       "{'urgency': <byte 0x02>, 'desktop-entry': <'tarnwick'>}, 0)"},
      {"an icon",
       {},
       "x",
       0,
       false,
       icon,
       "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', 'x', ['default', 'Show'], "
       "{'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>, 'image-data': <'16x8 rowstride 64 alpha 1 bits 8 channels 4 bytes 512'>}, -1)"},
      {"icon data that is no image",
       {},
       "x",
       0,
       false,
       Data::create({'n', 'o', 't'}),
       "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', 'x', ['default', 'Show'], "
       "{'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>}, -1)"},
  };
  for (const Case& c : cases) {
    // A server of its own for each case, so each starts from identifier 1 with its capabilities.
    auto server = startServer(c.serverOptions);
    GrowlNotification notification = notificationNamed(kProgress);
    notification.description = String::create(c.description);
    notification.priority = c.priority;
    notification.isSticky = c.sticky;
    notification.iconData = c.icon;
    EXPECT_EQ(postAndReceive(*server, notification, 1), c.received) << c.what;
    server->kill();
    // Without this wait the next case's startServer could take the killed server's name for the
    // new one and post too early.
    ASSERT_TRUE(runUntil([&] { return service->serverName().empty(); }));
  }
}

// Copy 1 posts 10, 40 and 60 before an answer: 10 goes out as Notify 1, 60 displaces the waiting
// 40, and copy 2 goes out as Notify 2. Once the first answer gives identifier 1, the 60 follows as
// Notify 3 replacing 1. The ends then replace 3 and 2.
TEST_F(LinuxNotificationsTest, EachCopyIsOneNotificationReplacedByItsNextAndByItsEnd) {
  // These capabilities matter to the expected lines: with persistence an end carries 'resident',
  // and with actions a copy that has a destination offers 'open-folder'.
  auto server = startServer({"--capabilities=actions,body,persistence"});
  // Posted before any answer can come: the copy's later posts wait for its first's, the
  // newest only.
  for (int percent : {10, 40, 60}) service->notify(copyNotification(1, percent));
  service->notify(copyNotification(2, 5, Transfer::Stage::Running, "/media/dst/dest2"));
  // Three lines and not four: the 40% post never reaches the server.
  ASSERT_EQ(notifiesUpTo(*server, 3).size(), 3u) << server->output();
  // One at a time, so that the server numbers them in this order.
  service->notify(copyNotification(1, -1));
  ASSERT_EQ(notifiesUpTo(*server, 4).size(), 4u) << server->output();
  service->notify(copyNotification(2, -1, Transfer::Stage::Failed, "/media/dst/dest2"));
  EXPECT_EQ(notifiesUpTo(*server, 5),
            (std::vector<std::string>{
                "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', 'Copying files to \"dest1\"...\\n10%', "
                "['default', 'Show'], {'urgency': <byte 0x00>, 'desktop-entry': <'tarnwick'>, 'category': "
                "<'transfer'>, 'transient': <true>, 'value': <10>}, -1)",
                "Notify 2 ('Tarnwick', uint32 0, '', 'File Copy Progress', 'Copying files to \"dest2\"...\\n5%', "
                "['default', 'Show', 'open-folder', 'Open folder'], {'urgency': <byte 0x00>, 'desktop-entry': "
                "<'tarnwick'>, 'category': <'transfer'>, 'transient': <true>, 'value': <5>}, -1)",
                "Notify 3 ('Tarnwick', uint32 1, '', 'File Copy Progress', 'Copying files to \"dest1\"...\\n60%', "
                "['default', 'Show'], {'urgency': <byte 0x00>, 'desktop-entry': <'tarnwick'>, 'category': "
                "<'transfer'>, 'transient': <true>, 'value': <60>}, -1)",
                "Notify 4 ('Tarnwick', uint32 3, '', 'File Copy Complete', 'Copying files to \"dest1\"...', "
                "['default', 'Show'], {'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>, 'category': "
                "<'transfer.complete'>, 'resident': <true>}, -1)",
                "Notify 5 ('Tarnwick', uint32 2, '', 'File Copy Failed', 'Copying files to \"dest2\"...', "
                "['default', 'Show', 'open-folder', 'Open folder'], {'urgency': <byte 0x01>, 'desktop-entry': "
                "<'tarnwick'>, 'category': <'transfer.error'>, 'resident': <true>}, -1)",
            }));
}

// With only "body" offered, the 'open-folder' action and the 'resident' hint disappear although
// the copy has a destination and has ended. The 'default' action is still sent.
TEST_F(LinuxNotificationsTest, AServerThatKeepsNothingAndDrawsNoActionsIsAskedForNeither) {
  auto server = startServer({"--capabilities=body"});
  service->notify(copyNotification(1, -1, Transfer::Stage::Done, "/media/dst/dest1"));
  EXPECT_EQ(notifiesUpTo(*server, 1),
            (std::vector<std::string>{
                "Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Complete', 'Copying files to \"dest1\"...', "
                "['default', 'Show'], {'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>, 'category': "
                "<'transfer.complete'>}, -1)"}));
}

// The file manager's service on the test's bus: the folders it was asked to show, as URIs.
class FakeFileManager {
 public:
  // Registers the object before asking for the name, so that whoever finds the name also finds
  // ShowFolders behind it. The object must stay at one address while registered, because GDBus
  // holds a pointer to `shown`.
  explicit FakeFileManager(GDBusConnection* connection) : connection_(connection) {
    node_ = g_dbus_node_info_new_for_xml(
        R"(<node><interface name="org.freedesktop.FileManager1"><method name="ShowFolders">
           <arg direction="in" type="as"/><arg direction="in" type="s"/></method></interface></node>)",
        nullptr);
    // GDBus copies this table, so a local is enough. The empty braces leave the property handlers
    // null.
    GDBusInterfaceVTable table{};
    // A C callback cannot capture, so the list to fill arrives as the user data given at
    // registration.
    table.method_call = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer shown) {
      GVariantIter* uris = nullptr;
      // The format is an array of strings and one string; the null skips the second argument.
      g_variant_get(parameters, "(ass)", &uris, nullptr);
      // "&s" only borrows the text from the message, and push_back makes the copy that outlives
      // the call.
      for (const gchar* uri = nullptr; g_variant_iter_next(uris, "&s", &uri);)
        static_cast<std::vector<std::string>*>(shown)->push_back(uri);
      // g_variant_get allocated the iterator, so it is freed here.
      g_variant_iter_free(uris);
      // Completes the call with no values and consumes the invocation; without a reply the caller
      // would wait until its timeout.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    };
    object_ = g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node_->interfaces[0],
                                                &table, &shown, nullptr, nullptr);
    name_ = g_bus_own_name_on_connection(connection, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                         nullptr, nullptr, nullptr, nullptr);
  }
  ~FakeFileManager() {
    // Undoes the constructor in reverse: the name goes before the object, and the node description
    // last.
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(connection_, object_);
    g_dbus_node_info_unref(node_);
  }
  std::vector<std::string> shown;

 private:
  // Borrowed, not referenced: the bus must outlive this object.
  GDBusConnection* connection_;
  GDBusNodeInfo* node_;
  guint object_, name_;
};

TEST_F(LinuxNotificationsTest, OpenFolderShowsTheCopysDestinationInTheFileManager) {
  FakeFileManager fileManager(bus.connection());
  auto server = startServer();
  // The space in the destination checks the escaping: "dest 1" must arrive as "dest%201" in the
  // URI.
  GrowlNotification notification = copyNotification(1, 50, Transfer::Stage::Running, "/media/dst/dest 1");
  // With a context set, a default click would be recorded by the delegate, which gives the empty
  // list at the end its meaning.
  notification.clickContext = String::create("to the front");
  postAndReceive(*server, notification, 1);
  command(*server, "click 1 open-folder");
  EXPECT_TRUE(runUntil([&] { return !fileManager.shown.empty(); }));
  EXPECT_EQ(fileManager.shown, (std::vector<std::string>{"file:///media/dst/dest%201"}));
  // The default action, bringing the file manager to the front, is not taken for it.
  EXPECT_TRUE(delegate.clicks.empty());
}

// One name is registered but off and the other is in neither list; neither may use up an
// identifier, so the third post is the server's Notify 1.
TEST_F(LinuxNotificationsTest, PostsOnlyTheNamesThatAreOn) {
  auto server = startServer();
  service->notify(notificationNamed("Off"));
  service->notify(notificationNamed("Never registered"));
  // The server's first notification is the one that is on: the others never reached it.
  EXPECT_NE(postAndReceive(*server, notificationNamed(kComplete), 1).find("'File Copy Complete'"), std::string::npos);
  EXPECT_EQ(server->output().find("'Off'"), std::string::npos);
}

TEST_F(LinuxNotificationsTest, AClickHandsBackItsContextOnceAndACloseForgetsIt) {
  auto server = startServer();
  postAndReceive(*server, notificationNamed(kProgress, "one"), 1);
  postAndReceive(*server, notificationNamed(kProgress, "two"), 2);
  // Posted without a context, so clicking it has nothing to hand back.
  postAndReceive(*server, notificationNamed(kProgress), 3);
  // Only the first "click 2" counts: the second finds its context used up, closing 1 forgets
  // "one", 3 has no context, and the last names another action.
  for (const char* line : {"click 2", "click 2", "close 1 2", "click 1", "click 3", "click 2 other-action"})
    command(*server, line);
  // The server's signals arrive in order: once this click is back, the ones before it are too.
  postAndReceive(*server, notificationNamed(kComplete, "four"), 4);
  command(*server, "click 4");
  ASSERT_TRUE(clicksCome(2));
  EXPECT_EQ(delegate.clicks, (std::vector<std::string>{"two", "four"}));
}

// Three posts give a single log line, and none is kept for later: the first post after a server
// appears is its number 1.
TEST_F(LinuxNotificationsTest, WithoutAServerItLogsOncePostsNothingAndUsesOneThatComes) {
  sim::SimLog log;
  for (int i = 0; i < 3; ++i) service->notify(notificationNamed(kProgress, "lost"));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "No notification server (org.freedesktop.Notifications) runs: notifications are not shown"}));
  auto server = startServer();
  EXPECT_EQ(clicksAfterPostingAndClicking(*server, "found", 1), (std::vector<std::string>{"found"}));
}

TEST_F(LinuxNotificationsTest, ARestartedServerIsUsedAndItsIdentifiersAreItsOwn) {
  auto first = startServer();
  postAndReceive(*first, notificationNamed(kProgress, "before the restart"), 1);
  first->kill();
  // The service must notice the loss first, or the wait in startServer would end on the old
  // server's name.
  ASSERT_TRUE(runUntil([&] { return service->serverName().empty(); }));
  auto second = startServer();
  // The new server numbers from 1 again: its 1 is the new notification, not the old one.
  EXPECT_EQ(clicksAfterPostingAndClicking(*second, "after the restart", 1),
            (std::vector<std::string>{"after the restart"}));
}

TEST_F(LinuxNotificationsTest, AServerThatDoesNotAnswerCostsNothingAndItsLateAnswersStillBringClicksBack) {
  // The server takes each Notify but withholds its reply until told "answer", so the service does
  // not yet know the identifiers.
  auto server = startServer({"--hold-answers"});
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(service->notify(notificationNamed(kProgress, "first")));
  EXPECT_TRUE(service->notify(notificationNamed(kComplete, "second")));
  // A post that waited for the answer would take the call's whole timeout.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  // Both posts reach the server although neither has been answered.
  ASSERT_TRUE(server->waitForLine("Notify 2 ", kDeadlineSeconds)) << server->output();
  // The answers come before the clicks, in the order the server sent them.
  for (const char* line : {"answer", "click 2", "click 1"}) command(*server, line);
  ASSERT_TRUE(clicksCome(2));
  // The contexts come back in click order, 2 then 1, so each late answer was matched to its own
  // post.
  EXPECT_EQ(delegate.clicks, (std::vector<std::string>{"second", "first"}));
}

TEST_F(LinuxNotificationsTest, AServerThatDoesNotAnswerIsSentABoundedNumberThenNothingUntilItAnswers) {
  auto server = startServer({"--hold-answers"});
  // The 1000 only ends the loop if the service has no bound; normally notify returns false well
  // before it.
  int sent = 0;
  while (sent < 1000 && service->notify(notificationNamed(kComplete))) ++sent;
  EXPECT_LT(sent, 1000) << "every post was sent, none answered";
  EXPECT_FALSE(service->notify(notificationNamed(kComplete)));
  command(*server, "answer");
  // The condition itself posts on each try, and the run loop between tries takes in the released
  // answers until a post is accepted again.
  EXPECT_TRUE(runUntil([&] { return service->notify(notificationNamed(kComplete)); }));
}

TEST_F(LinuxNotificationsTest, OnlyTheLastContextsAreKept) {
  auto server = startServer();
  // One post more than the limit pushes out exactly the oldest context: 1 is forgotten and 2 is
  // the oldest still kept.
  const int posts = static_cast<int>(NotificationService::kMostClickContexts) + 1;
  for (int i = 1; i <= posts; ++i) postAndReceive(*server, notificationNamed(kProgress, std::to_string(i)), i);
  for (int i : {1, 2, posts}) command(*server, "click " + std::to_string(i));
  // Click 1 brings nothing back, so three clicks yield two contexts.
  ASSERT_TRUE(clicksCome(2));
  EXPECT_EQ(delegate.clicks, (std::vector<std::string>{"2", std::to_string(posts)}));
}

}  // namespace
