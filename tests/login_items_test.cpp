// The application's login item and Dock icon: the login-items list is the only record, read
// afresh each call; only entries that resolve quietly to the bundle count.

#include <gtest/gtest.h>

#include <optional>

#include "app/Vell_NSApplication.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimBundle.h"
#include "platform/sim/SimFiles.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimProcessManager.h"

using namespace platform;
using platform::sim::LoginItem;
using platform::sim::LoginItemChange;
using platform::sim::Resolution;

namespace {

constexpr const char* kBundlePath = "/Applications/Tarnwick.app";
// The trailing slash marks a directory URL. Entries are matched against this form, so a URL
// without it would be a different one.
constexpr const char* kBundleURL = "file:///Applications/Tarnwick.app/";
constexpr const char* kMailURL = "file:///Applications/Mail.app/";

// An entry for the bundle. Name and resolution can vary because the URL decides whether it
// matches, and the resolution whether it counts.
LoginItem bundleEntry(const char* displayName = "Tarnwick", Resolution resolution = Resolution::Fine) {
  return {displayName, kBundleURL, kBundlePath, resolution};
}
LoginItem mailEntry(const char* displayName = "Mail") { return {displayName, kMailURL, "", Resolution::Fine}; }

std::vector<std::string> urls(const std::vector<LoginItem>& items) {
  std::vector<std::string> texts;
  for (const LoginItem& item : items) texts.push_back(item.url);
  return texts;
}

class LoginItems : public ::testing::Test {
 protected:
  // The last flag gives a bundle its icon; the test without an icon registers the path again with
  // false.
  LoginItems() {
    files.add(kBundlePath, {true, "Tarnwick", true});
    files.add("/Applications/Mail.app", {true, "Mail", true});
  }
  // Every list, snapshot, item, URL and icon is released once the event's scope ends.
  void TearDown() override {
    // The scope must end before the count, or objects it still holds would look like leaks. The
    // simulated services are still alive here, so they may not hold counted objects of their own
    // either.
    scope.reset();
    EXPECT_EQ(Object::liveCount(), before);
  }
  // One event's handling: what it borrowed is gone afterwards.
  template <class Work>
  auto event(Work work) {
    // The result is made before the scope ends, so the work must return plain values, not objects
    // borrowed from the scope.
    ReleaseScope eventScope;
    return work();
  }
  bool isInLoginItems() {
    return event([] { return Vell_NSApplication::isLaunchAutomaticallyOnLogin(); });
  }
  void setLaunchOnLogin(bool launch) {
    event([launch] { Vell_NSApplication::setLaunchAutomaticallyOnLogin(launch); });
  }
  // Passes when nothing was resolved, so a test that depends on a resolution having happened must
  // check the count as well.
  void expectQuietResolutionsOnly() {
    for (const auto& resolution : loginItems.resolutions())
      EXPECT_EQ(resolution.flags, kLSSharedFileListNoUserInteraction | kLSSharedFileListDoNotMountVolumes);
  }

  // Declared first so that the count is taken before the members below can create objects.
  const std::size_t before = Object::liveCount();
  // Optional so that TearDown can end it before the fixture itself is destroyed.
  std::optional<ReleaseScope> scope{std::in_place};
  sim::SimFiles files;
  sim::SimLoginItems loginItems;
  sim::SimBundle bundle{kBundlePath, TARNWICK_SOURCE_DIR "/resources"};
};

TEST_F(LoginItems, EnablingAddsTheBundleAtTheTopWithItsDisplayNameAndIcon) {
  loginItems.add(mailEntry());
  EXPECT_FALSE(isInLoginItems());
  setLaunchOnLogin(true);

  std::vector<LoginItem> items = loginItems.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].displayName, "Tarnwick");
  EXPECT_EQ(items[0].url, kBundleURL);
  EXPECT_EQ(items[0].icon, kBundlePath);
  EXPECT_EQ(items[1].url, kMailURL);
  EXPECT_TRUE(isInLoginItems());
  // One list for each of the three calls: the query, the enabling and the second query. Enabling
  // therefore searches and inserts with the same list.
  EXPECT_EQ(loginItems.listsCreated(), 3u);
  expectQuietResolutionsOnly();
}

// Only the first call adds an entry. The third runs after the list has grown, so it must find the
// entry by searching again.
TEST_F(LoginItems, EnablingWhenAnEntryExistsChangesNothing) {
  loginItems.add(mailEntry());
  setLaunchOnLogin(true);
  setLaunchOnLogin(true);
  loginItems.add(mailEntry("Mail again"));
  setLaunchOnLogin(true);

  EXPECT_EQ(urls(loginItems.items()), (std::vector<std::string>{kBundleURL, kMailURL, kMailURL}));
  EXPECT_EQ(loginItems.changes().size(), 1u);
}

// The empty change record shows that no removal was even attempted, which the unchanged list alone
// would not.
TEST_F(LoginItems, DisablingWithoutAnEntryLeavesTheListAlone) {
  loginItems.add(mailEntry());
  setLaunchOnLogin(false);
  EXPECT_EQ(urls(loginItems.items()), std::vector<std::string>{kMailURL});
  EXPECT_TRUE(loginItems.changes().empty());
}

TEST_F(LoginItems, DisablingRemovesOnlyTheFirstMatchingEntry) {
  loginItems.add(mailEntry());
  loginItems.add(bundleEntry("Tarnwick (first)"));
  loginItems.add(bundleEntry("Tarnwick (second)"));
  setLaunchOnLogin(false);

  ASSERT_EQ(loginItems.changes().size(), 1u);
  EXPECT_EQ(loginItems.changes()[0].kind, LoginItemChange::Kind::Removed);
  // Mail is at 0 and the two bundle entries at 1 and 2. Removing 1 moves the second one up, so the
  // application still counts as a login item afterwards.
  EXPECT_EQ(loginItems.changes()[0].index, 1u);
  std::vector<LoginItem> items = loginItems.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].displayName, "Tarnwick (second)");
  EXPECT_TRUE(isInLoginItems());
}

// The match comes first, so one resolution is expected although three entries are listed.
TEST_F(LoginItems, TheSearchStopsAtTheFirstMatch) {
  loginItems.add(bundleEntry());
  loginItems.add(mailEntry());
  loginItems.add(mailEntry());
  EXPECT_TRUE(isInLoginItems());
  EXPECT_EQ(loginItems.resolutions().size(), 1u);
  expectQuietResolutionsOnly();
}

// Such an entry is invisible to both directions: disabling does not remove it, and enabling adds a
// second entry above it instead of accepting it.
TEST_F(LoginItems, AnEntryThatDoesNotResolveQuietlyDoesNotCount) {
  for (Resolution resolution : {Resolution::NeedsUserInteraction, Resolution::NeedsVolumeMount, Resolution::Broken}) {
    SCOPED_TRACE(static_cast<int>(resolution));
    // Each round needs its own list, because the entry that enabling adds would otherwise be found
    // in the next round.
    sim::SimLoginItems fresh;  // installed over the fixture's list
    fresh.add(bundleEntry("Tarnwick on the server", resolution));
    EXPECT_FALSE(isInLoginItems());
    setLaunchOnLogin(false);
    EXPECT_TRUE(fresh.changes().empty());
    setLaunchOnLogin(true);
    std::vector<LoginItem> items = fresh.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].displayName, "Tarnwick");
    EXPECT_EQ(items[1].displayName, "Tarnwick on the server");
    EXPECT_TRUE(isInLoginItems());
  }
}

// Three near misses: the same display name on another URL, a folder inside the bundle, and a
// bundle of the same name elsewhere. None may match, so neither name, icon nor URL prefix is
// enough.
TEST_F(LoginItems, AnotherApplicationsEntryIsNeverRemoved) {
  loginItems.add(mailEntry("Tarnwick"));
  loginItems.add({"Tarnwick", "file:///Applications/Tarnwick.app/Contents/", kBundlePath, Resolution::Fine});
  loginItems.add({"Tarnwick", "file:///Users/me/Tarnwick.app/", kBundlePath, Resolution::Fine});
  setLaunchOnLogin(false);
  EXPECT_TRUE(loginItems.changes().empty());
  EXPECT_FALSE(isInLoginItems());
  // Without a match each search runs to the end: three entries for the disabling and three for the
  // query.
  EXPECT_EQ(loginItems.resolutions().size(), 6u);
}

TEST_F(LoginItems, ABundleWithoutAnIconOrFileReferenceIsAddedWithoutAnIcon) {
  files.add(kBundlePath, {true, "Tarnwick", false});
  setLaunchOnLogin(true);
  // A path the file system does not know has no file reference and is not a directory URL.
  event([] { Vell_NSApplication::setLaunchAutomaticallyOnLogin_enabled(str("/Volumes/Gone/Old.app"), true); });

  std::vector<LoginItem> items = loginItems.items();
  ASSERT_EQ(items.size(), 2u);
  // Added last, so it is at the top. With nothing known about the path, its last component serves
  // as the display name and the URL has no trailing slash.
  EXPECT_EQ(items[0].displayName, "Old.app");
  EXPECT_EQ(items[0].url, "file:///Volumes/Gone/Old.app");
  EXPECT_EQ(items[0].icon, "");
  EXPECT_EQ(items[1].url, kBundleURL);
  EXPECT_EQ(items[1].icon, "");
}

// The empty disk does not know the bundle, yet the query must still build the directory URL with
// its trailing slash, or the entry would not match.
TEST_F(LoginItems, TheQueryTakesTheBundleForADirectoryWhateverTheDiskSays) {
  sim::SimFiles emptyDisk;
  loginItems.add(bundleEntry());
  EXPECT_TRUE(isInLoginItems());
}

// Covers the query, the setter that looks up the bundle path itself and the one given a null path;
// the count of zero shows that each gives up before creating a list.
TEST_F(LoginItems, WithoutABundlePathTheListIsNeverOpened) {
  bundle.setBundlePath(std::nullopt);
  EXPECT_FALSE(isInLoginItems());
  setLaunchOnLogin(true);
  event([] { Vell_NSApplication::setLaunchAutomaticallyOnLogin_enabled(nullptr, true); });
  EXPECT_EQ(loginItems.listsCreated(), 0u);
  EXPECT_TRUE(loginItems.items().empty());
}

// The entry is there on purpose: with a list available, the query would say yes and the disabling
// would remove it.
TEST_F(LoginItems, WithoutAListNothingChangesAndTheAnswerIsNo) {
  loginItems.add(bundleEntry());
  loginItems.setListAvailable(false);
  EXPECT_FALSE(isInLoginItems());
  setLaunchOnLogin(false);
  EXPECT_TRUE(loginItems.changes().empty());
}

// Searching needs the snapshot but inserting does not. Enabling therefore misses the existing
// entry and adds a second one, which is why the bundle's URL is expected twice.
TEST_F(LoginItems, WithoutASnapshotTheListCountsAsEmpty) {
  loginItems.add(bundleEntry());
  loginItems.setSnapshotAvailable(false);
  EXPECT_FALSE(isInLoginItems());
  setLaunchOnLogin(false);
  EXPECT_TRUE(loginItems.changes().empty());
  setLaunchOnLogin(true);
  EXPECT_EQ(urls(loginItems.items()), (std::vector<std::string>{kBundleURL, kBundleURL}));
}

TEST(DockIcon, ShowingItMakesTheApplicationAForegroundOneAndReportsNothing) {
  sim::Desktop desktop;
  sim::SimProcessManager processes(desktop);
  EXPECT_FALSE(processes.isForegroundApplication());
  Vell_NSApplication::showDockIcon();
  EXPECT_TRUE(processes.isForegroundApplication());
  Vell_NSApplication::showDockIcon();
  EXPECT_TRUE(processes.isForegroundApplication());
  // The second call sends its request although the application is already in the foreground, so
  // the current state is not checked first.
  EXPECT_EQ(processes.transformRequests(), 2u);
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

}  // namespace
