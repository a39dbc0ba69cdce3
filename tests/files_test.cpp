// File URLs, display names, file references and icons, and the shared file list's
// resolution, insertion and removal as the platform layer hands them out.

#include <gtest/gtest.h>

#include <optional>

#include "platform/Files.h"
#include "platform/LoginItems.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/SimFiles.h"
#include "platform/sim/SimLoginItems.h"

using namespace platform;
using platform::sim::Resolution;

namespace {

std::string text(const Object* value) { return value ? value->description() : "<null>"; }

// Each test doubles as a leak check: the number of live objects must be back at its starting value
// once the release scope has ended.
class Files : public ::testing::Test {
 protected:
  // The order matters. The test's own locals are gone by now, but objects handed to the scope live
  // until it ends, so counting before the reset would report them as left over.
  void TearDown() override {
    scope.reset();
    EXPECT_EQ(Object::liveCount(), before);
  }
  // Declared ahead of the scope, and so initialised first: the count is taken before the scope
  // exists.
  const std::size_t before = Object::liveCount();
  // An optional allows the scope to be opened with the fixture and closed by hand in TearDown,
  // before the count is compared.
  std::optional<ReleaseScope> scope{std::in_place};
};

TEST_F(Files, TheFileSystemDecidesWhetherAFileURLIsADirectoryURL) {
  sim::SimFiles files;
  // The fields say whether the entry is a directory, its display name, with empty for none, and
  // whether it has an icon. The entry is added with a trailing slash and found below without one.
  files.add("/Applications/Tarnwick.app/", {true, "Tarnwick", true});
  files.add("/etc/hosts", {false, "", false});
  EXPECT_EQ(text(fileURLWithPath(str("/Applications/Tarnwick.app"))), "file:///Applications/Tarnwick.app/");
  EXPECT_EQ(text(fileURLWithPath(str("/etc/hosts"))), "file:///etc/hosts");
  // A path the file system does not know is treated as a plain file, so no slash is added.
  EXPECT_EQ(text(fileURLWithPath(str("/nowhere"))), "file:///nowhere");
  EXPECT_EQ(fileURLWithPath(str("")), nullptr);
  EXPECT_EQ(fileURLWithPath(nullptr), nullptr);
  // Here the flag alone decides and the file system is not consulted: a missing path gets its
  // slash, and a real directory goes without.
  EXPECT_EQ(text(CFURLCreateWithFileSystemPath(str("/nowhere"), true).get()), "file:///nowhere/");
  EXPECT_EQ(text(CFURLCreateWithFileSystemPath(str("/Applications/Tarnwick.app"), false).get()),
            "file:///Applications/Tarnwick.app");
  EXPECT_FALSE(CFURLCreateWithFileSystemPath(nullptr, true));
}

TEST_F(Files, DisplayNamesReferencesAndIcons) {
  sim::SimFiles files;
  files.add("/Applications/Tarnwick.app", {true, "Tarnwick", true});
  files.add("/Applications/Plain.app", {true, "", false});
  EXPECT_EQ(text(displayNameAtPath(str("/Applications/Tarnwick.app"))), "Tarnwick");
  // Without a display name the last part of the path is used, and the trailing slash does not
  // count as a part. A path that does not exist is treated the same way.
  EXPECT_EQ(text(displayNameAtPath(str("/Applications/Plain.app/"))), "Plain.app");
  EXPECT_EQ(text(displayNameAtPath(str("/Volumes/Gone/Old.app"))), "Old.app");
  EXPECT_EQ(displayNameAtPath(nullptr), nullptr);

  FSRef ref;
  // A reference needs an existing file, unlike a URL, which can be made for any path.
  EXPECT_FALSE(CFURLGetFSRef(URL::fileURL("/Volumes/Gone/Old.app", true).get(), &ref));
  EXPECT_FALSE(CFURLGetFSRef(URL::withString("http://example.com/Tarnwick.app").get(), &ref));
  ASSERT_TRUE(CFURLGetFSRef(URL::fileURL("/Applications/Tarnwick.app", true).get(), &ref));
  Ref<IconRef> icon;
  EXPECT_EQ(GetIconRefFromFileInfo(&ref, icon.InitializeInto()), noErr);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->file(), "/Applications/Tarnwick.app");

  ASSERT_TRUE(CFURLGetFSRef(URL::fileURL("/Applications/Plain.app", true).get(), &ref));
  // Emptied so that the check after the next call speaks of that call and not of the icon fetched
  // before.
  icon.reset();
  EXPECT_EQ(GetIconRefFromFileInfo(&ref, icon.InitializeInto()), noIconDataAvailableErr);
  EXPECT_FALSE(icon);
  EXPECT_EQ(GetIconRefFromFileInfo(nullptr, icon.InitializeInto()), paramErr);
}

// No SimFiles is created here. The other tests never pass theirs to a call, so its mere existence
// is what provides the file service.
TEST_F(Files, WithoutAFileServiceNothingExists) {
  FSRef ref;
  EXPECT_EQ(text(fileURLWithPath(str("/Applications/Tarnwick.app"))), "file:///Applications/Tarnwick.app");
  EXPECT_EQ(text(displayNameAtPath(str("/Applications/Tarnwick.app/"))), "Tarnwick.app");
  // The root has no last part to fall back on, so its name is the slash itself.
  EXPECT_EQ(text(displayNameAtPath(str("/"))), "/");
  EXPECT_FALSE(CFURLGetFSRef(URL::fileURL("/Applications/Tarnwick.app", true).get(), &ref));
  // The path is filled in by hand, because without the service no reference can be obtained from a
  // URL.
  ref.path = "/Applications/Tarnwick.app";
  Ref<IconRef> icon;
  EXPECT_EQ(GetIconRefFromFileInfo(&ref, icon.InitializeInto()), fnfErr);
}

TEST_F(Files, ResolutionFailsOnlyWhereTheFlagsForbidWhatItNeeds) {
  // One row holds the expected status for each combination of flags: both set, just the one
  // against interaction, just the one against mounting, and none.
  struct Row {
    Resolution resolution;
    OSStatus quiet, noInteractionOnly, noMountOnly, any;
  };
  // An entry that needs a volume mounted fails with nsvErr when mounting is forbidden, yet
  // resolves when only interaction is. A broken entry fails whatever the flags allow.
  const Row rows[] = {
      {Resolution::Fine, noErr, noErr, noErr, noErr},
      {Resolution::NeedsUserInteraction, userCanceledErr, userCanceledErr, noErr, noErr},
      {Resolution::NeedsVolumeMount, nsvErr, noErr, nsvErr, noErr},
      {Resolution::Broken, fnfErr, fnfErr, fnfErr, fnfErr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.resolution));
    sim::SimLoginItems loginItems;
    loginItems.add({"Entry", "file:///Applications/Entry.app/", "", row.resolution});
    Ref<SharedFileList> list = LSSharedFileListCreate(kLSSharedFileListSessionLoginItems);
    std::uint32_t seed = 0;
    Ref<Array> snapshot = LSSharedFileListCopySnapshot(list.get(), &seed);
    ASSERT_EQ(snapshot->count(), 1u);
    // The item is borrowed from the snapshot, which therefore has to stay alive through the loop
    // below.
    auto* item = as<SharedFileListItem>(snapshot->at(0));
    const std::pair<std::uint32_t, OSStatus> cases[] = {
        {kLSSharedFileListNoUserInteraction | kLSSharedFileListDoNotMountVolumes, row.quiet},
        {kLSSharedFileListNoUserInteraction, row.noInteractionOnly},
        {kLSSharedFileListDoNotMountVolumes, row.noMountOnly},
        {0, row.any}};
    for (const auto& [flags, status] : cases) {
      Ref<URL> url;
      EXPECT_EQ(LSSharedFileListItemResolve(item, flags, url.InitializeInto()), status) << flags;
      // A failed call must leave the URL null; the variable is new in each round, so nothing can
      // linger from an earlier success.
      EXPECT_EQ(text(url.get()), status == noErr ? "file:///Applications/Entry.app/" : "<null>") << flags;
    }
  }
}

TEST_F(Files, InsertionPositionsRemovalAndStaleItems) {
  sim::SimLoginItems loginItems;
  loginItems.add({"Middle", "file:///Middle.app/", "", Resolution::Fine});
  Ref<SharedFileList> list = LSSharedFileListCreate(kLSSharedFileListSessionLoginItems);
  EXPECT_FALSE(LSSharedFileListCreate(str("com.apple.LSSharedFileList.FavoriteItems")));
  std::uint32_t seed = 0;
  // This snapshot is kept on purpose: its item is used again after the list has changed, and then
  // after its entry is gone.
  Ref<Array> before = LSSharedFileListCopySnapshot(list.get(), &seed);
  std::uint32_t firstSeed = seed;

  Ref<IconRef> icon = make<IconRef>("/First.app");
  EXPECT_TRUE(LSSharedFileListInsertItemURL(list.get(), kLSSharedFileListItemBeforeFirst, str("First"), icon.get(),
                                            URL::fileURL("/First.app", true).get()));
  // Without a name the entry takes the last part of its URL, "Last.app".
  EXPECT_TRUE(LSSharedFileListInsertItemURL(list.get(), kLSSharedFileListItemLast, nullptr, nullptr,
                                            URL::fileURL("/Last.app", true).get()));
  // An existing item as the position means directly after it, so this entry lands ahead of
  // "Last.app" although it is inserted later.
  Ref<SharedFileListItem> afterMiddle = LSSharedFileListInsertItemURL(
      list.get(), as<SharedFileListItem>(before->at(0)), str("After middle"), nullptr, URL::fileURL("/After.app", true).get());
  EXPECT_TRUE(afterMiddle);
  std::vector<std::string> names;
  for (const auto& item : loginItems.items()) names.push_back(item.displayName + (item.icon.empty() ? "" : "+icon"));
  EXPECT_EQ(names, (std::vector<std::string>{"First+icon", "Middle", "After middle", "Last.app"}));

  // An item from an older snapshot still names its entry until the entry is gone.
  auto* middle = as<SharedFileListItem>(before->at(0));
  EXPECT_EQ(LSSharedFileListItemRemove(list.get(), middle), noErr);
  EXPECT_EQ(LSSharedFileListItemRemove(list.get(), middle), fnfErr);
  Ref<URL> url;
  EXPECT_EQ(LSSharedFileListItemResolve(middle, 0, url.InitializeInto()), fnfErr);
  // An entry that is gone cannot serve as a position either, and the insertion fails instead of
  // choosing another place.
  EXPECT_FALSE(LSSharedFileListInsertItemURL(list.get(), middle, nullptr, nullptr, URL::fileURL("/X.app", true).get()));
  EXPECT_EQ(loginItems.items().size(), 3u);
  // Three insertions and one removal make four. The failed calls are not recorded, and neither is
  // the entry added while preparing the list.
  EXPECT_EQ(loginItems.changes().size(), 4u);

  Ref<Array> after = LSSharedFileListCopySnapshot(list.get(), &seed);
  // The seed differs once the list has changed, so a caller can use it to notice that a snapshot
  // is out of date.
  EXPECT_NE(seed, firstSeed);
  EXPECT_EQ(LSSharedFileListItemRemove(nullptr, afterMiddle.get()), paramErr);
}

TEST_F(Files, WithoutALoginItemsServiceThereIsNoList) {
  EXPECT_FALSE(LSSharedFileListCreate(kLSSharedFileListSessionLoginItems));
  // Starts at a value other than zero, so that the check below proves the failing call wrote to
  // it.
  std::uint32_t seed = 7;
  EXPECT_FALSE(LSSharedFileListCopySnapshot(nullptr, &seed));
  EXPECT_EQ(seed, 0u);
  Ref<URL> url;
  // The constant marks a position and names no entry, so there is nothing to resolve.
  EXPECT_EQ(LSSharedFileListItemResolve(kLSSharedFileListItemBeforeFirst, 0, url.InitializeInto()), fnfErr);
}

}  // namespace
