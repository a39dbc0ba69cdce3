// The shared file list layer over a backend that keeps the login items as a plain list:
// insertion positions become indices, resolution flags become permissions, the backend's
// outcomes become statuses, and the seed follows the backend's change count.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/LoginItems.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

// Gives a null object a printable form, so a missing URL shows up as a failed comparison instead
// of a crash.
std::string text(const Object* value) { return value ? value->description() : "<null>"; }

struct Inserted {
  std::size_t index;
  LoginItemEntry entry;
};
struct Resolved {
  std::uint64_t identifier;
  bool mayAskUser, mayMountVolumes;
  // Memberwise equality lets a test compare the whole list of recorded requests at once.
  bool operator==(const Resolved&) const = default;
};

// A list with three entries that records every change and resolution it is asked for.
class ListedLoginItems final : public LoginItemsService {
 public:
  bool openList() override { return true; }
  // No value means the list could not be read, which is different from an empty list.
  std::optional<std::vector<std::uint64_t>> entryIdentifiers() override {
    return readable ? std::optional(identifiers) : std::nullopt;
  }
  std::uint32_t changeCount() override { return changes; }
  // Records the request, then gives the preset answer whatever the identifier, so a test chooses
  // the outcome through `answer`.
  LoginItemTarget resolve(std::uint64_t identifier, bool mayAskUser, bool mayMountVolumes) override {
    resolved.push_back({identifier, mayAskUser, mayMountVolumes});
    return answer;
  }
  // Records first and numbers afterwards, so the first insertion yields 100 + 1 = 101.
  // `identifiers` stays as it is; a test that wants the list to change assigns it.
  std::optional<std::uint64_t> insert(std::size_t index, const LoginItemEntry& entry) override {
    inserted.push_back({index, entry});
    return kFirstNewIdentifier + inserted.size();
  }
  // Reports success and leaves `identifiers` alone, so a later snapshot would still hold the
  // entry.
  bool remove(std::uint64_t identifier) override {
    removed.push_back(identifier);
    return true;
  }

  static constexpr std::uint64_t kFirstNewIdentifier = 100;
  std::vector<std::uint64_t> identifiers{10, 20, 30};
  bool readable = true;
  std::uint32_t changes = 0;
  LoginItemTarget answer{LoginItemTarget::Outcome::Resolved, "file:///Applications/Entry.app/"};
  std::vector<Inserted> inserted;
  std::vector<Resolved> resolved;
  std::vector<std::uint64_t> removed;

 private:
  Installed<LoginItemsService> installation_{*this};
};

class SharedFileLists : public ::testing::Test {
 protected:
  // Runs after the test body's own references are gone. The list reference and then the scope's
  // pending releases must go before the count, or their objects would look like leaks.
  void TearDown() override {
    list.reset();
    scope.reset();
    EXPECT_EQ(Object::liveCount(), before);
  }
  Ref<Array> snapshot(std::uint32_t* seed = nullptr) { return LSSharedFileListCopySnapshot(list.get(), seed); }

  // Declared first, so the count is taken before the list below is created.
  const std::size_t before = Object::liveCount();
  std::optional<ReleaseScope> scope{std::in_place};
  ListedLoginItems loginItems;
  // Declared after `loginItems`, so the backend is in place when the list is created.
  Ref<SharedFileList> list = LSSharedFileListCreate(kLSSharedFileListSessionLoginItems);
};

TEST_F(SharedFileLists, InsertionPositionsBecomeIndicesIntoTheListAsItStandsNow) {
  Ref<Array> taken = snapshot();
  ASSERT_EQ(taken->count(), 3u);
  // These three pointers are borrowed from `taken`, which must stay alive while the cases use
  // them.
  auto* first = as<SharedFileListItem>(taken->at(0));
  auto* last = as<SharedFileListItem>(taken->at(2));
  auto* removedElsewhere = as<SharedFileListItem>(taken->at(1));
  loginItems.identifiers = {10, 30};  // another program took the middle entry out

  struct Case {
    const char* name;
    SharedFileListItem* insertAfter;
    bool readable;
    std::optional<std::size_t> index;  // none: nothing is inserted
  };
  // Indices follow the present list {10, 30}, not the snapshot: entry 30 was at index 2 and is now
  // at 1, so inserting after it gives 2. Entry 20 has no position any more, so nothing is
  // inserted. With an unreadable list index 0 still holds, but the end is unknown.
  const Case cases[] = {
      {"before the first", kLSSharedFileListItemBeforeFirst, true, 0},
      {"after the last", kLSSharedFileListItemLast, true, 2},
      {"after the first entry", first, true, 1},
      {"after the last entry", last, true, 2},
      {"after an entry that is gone", removedElsewhere, true, std::nullopt},
      {"before the first of an unreadable list", kLSSharedFileListItemBeforeFirst, false, 0},
      {"after the last of an unreadable list", kLSSharedFileListItemLast, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loginItems.readable = c.readable;
    loginItems.inserted.clear();
    Ref<SharedFileListItem> item = LSSharedFileListInsertItemURL(list.get(), c.insertAfter, nullptr, nullptr,
                                                                 URL::fileURL("/Applications/New.app", true).get());
    // Stops the test on a wrong count, before element 0 is read below.
    ASSERT_EQ(loginItems.inserted.size(), c.index ? 1u : 0u);
    if (!c.index) {
      EXPECT_FALSE(item);
      continue;
    }
    EXPECT_EQ(loginItems.inserted[0].index, *c.index);
    ASSERT_TRUE(item);
    // The record is cleared for each case, so a successful insertion gets 101 every time.
    EXPECT_EQ(item->identifier(), ListedLoginItems::kFirstNewIdentifier + 1);
  }
}

TEST_F(SharedFileLists, AnInsertedEntryCarriesItsNameTargetAndIconFile) {
  Ref<IconRef> icon = make<IconRef>("/Applications/Named.app");
  LSSharedFileListInsertItemURL(list.get(), kLSSharedFileListItemBeforeFirst, str("Given name"), icon.get(),
                                URL::fileURL("/Applications/Named.app", true).get());
  LSSharedFileListInsertItemURL(list.get(), kLSSharedFileListItemBeforeFirst, nullptr, nullptr,
                                URL::fileURL("/Applications/Unnamed.app", true).get());
  ASSERT_EQ(loginItems.inserted.size(), 2u);
  const LoginItemEntry& named = loginItems.inserted[0].entry;
  EXPECT_EQ(named.displayName, "Given name");
  // The `true` passed to fileURL marks a folder, hence the slash at the end of the target.
  EXPECT_EQ(named.target, "file:///Applications/Named.app/");
  EXPECT_EQ(named.icon, "/Applications/Named.app");
  const LoginItemEntry& unnamed = loginItems.inserted[1].entry;
  // Without a given name the last part of the path serves, extension included; without an icon the
  // field is an empty string.
  EXPECT_EQ(unnamed.displayName, "Unnamed.app");
  EXPECT_EQ(unnamed.icon, "");
}

TEST_F(SharedFileLists, ResolutionFlagsArriveAsPermissionsAndOutcomesAsStatuses) {
  Ref<Array> taken = snapshot();
  auto* item = as<SharedFileListItem>(taken->at(1));
  const std::uint32_t quietly = kLSSharedFileListNoUserInteraction | kLSSharedFileListDoNotMountVolumes;
  // The flags forbid while the backend's arguments permit, so the sense is reversed: 0 arrives as
  // true, true and both flags together as false, false.
  for (std::uint32_t flags : {0u, kLSSharedFileListNoUserInteraction, kLSSharedFileListDoNotMountVolumes, quietly}) {
    Ref<URL> url;
    EXPECT_EQ(LSSharedFileListItemResolve(item, flags, url.InitializeInto()), noErr);
    EXPECT_EQ(text(url.get()), "file:///Applications/Entry.app/");
  }
  // Checked before the outcomes below, whose resolutions add to the same record.
  EXPECT_EQ(loginItems.resolved,
            (std::vector<Resolved>{{20, true, true}, {20, false, true}, {20, true, false}, {20, false, false}}));

  const std::pair<LoginItemTarget::Outcome, OSStatus> outcomes[] = {
      {LoginItemTarget::Outcome::NotFound, fnfErr},
      {LoginItemTarget::Outcome::WouldAskUser, userCanceledErr},
      {LoginItemTarget::Outcome::WouldMountVolume, nsvErr},
  };
  for (const auto& [outcome, status] : outcomes) {
    // The answer still carries a target, so the empty URL below shows that the outcome decides,
    // not the presence of a target.
    loginItems.answer = {outcome, "file:///Applications/Entry.app/"};
    Ref<URL> url;
    EXPECT_EQ(LSSharedFileListItemResolve(item, quietly, url.InitializeInto()), status);
    EXPECT_FALSE(url);
  }
}

TEST_F(SharedFileLists, InsertionPositionsAreNoEntriesTheBackendHearsOf) {
  // Both positions are item pointers like real entries, so a caller can pass them here; they are
  // answered with fnfErr before the backend is asked.
  for (SharedFileListItem* position : {kLSSharedFileListItemBeforeFirst, kLSSharedFileListItemLast}) {
    Ref<URL> url;
    EXPECT_EQ(LSSharedFileListItemResolve(position, 0, url.InitializeInto()), fnfErr);
    EXPECT_EQ(LSSharedFileListItemRemove(list.get(), position), fnfErr);
  }
  EXPECT_TRUE(loginItems.resolved.empty());
  EXPECT_TRUE(loginItems.removed.empty());

  Ref<Array> taken = snapshot();
  // A real entry does get through, so the empty records above are not just a sign of a backend
  // that is never called.
  EXPECT_EQ(LSSharedFileListItemRemove(list.get(), as<SharedFileListItem>(taken->at(2))), noErr);
  EXPECT_EQ(loginItems.removed, std::vector<std::uint64_t>{30});
}

TEST_F(SharedFileLists, TheSeedIsNeverZeroAndFollowsTheChangeCount) {
  // Starts at a value no check below expects, so a seed left unwritten would be noticed.
  std::uint32_t seed = 7;
  Ref<Array> taken = snapshot(&seed);
  EXPECT_EQ(seed, 1u);
  std::vector<std::uint64_t> identifiers;
  for (const Ref<Object>& item : taken->items())
    identifiers.push_back(as<SharedFileListItem>(item.get())->identifier());
  EXPECT_EQ(identifiers, loginItems.identifiers);

  // The seed is the change count plus one: 0 gives 1 and 41 gives 42. That leaves 0 free to mean
  // that no snapshot could be taken, as the unreadable list shows.
  loginItems.changes = 41;
  snapshot(&seed);
  EXPECT_EQ(seed, 42u);
  EXPECT_TRUE(snapshot());  // the seed is optional

  loginItems.readable = false;
  EXPECT_FALSE(snapshot(&seed));
  EXPECT_EQ(seed, 0u);
}

TEST_F(SharedFileLists, OnlyTheSessionLoginItemsAreAList) {
  EXPECT_TRUE(list);
  // Another list's name and a null name both yield a null reference, so callers have to check the
  // result.
  EXPECT_FALSE(LSSharedFileListCreate(str("com.apple.LSSharedFileList.FavoriteItems")));
  EXPECT_FALSE(LSSharedFileListCreate(nullptr));
}

}  // namespace
