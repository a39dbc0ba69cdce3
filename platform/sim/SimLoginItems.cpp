/*
 * Keeps an ordered list of login items and records what callers do to it. Entries are named by
 * identifiers that stay the same while positions shift, so each call turns the identifier into a
 * current index first. Resolutions and changes are logged with the index of that moment.
 */
#include "platform/sim/SimLoginItems.h"

namespace platform::sim {

namespace {

// Shared by every instance, so an identifier of one list never names an entry of another.
std::uint64_t nextIdentifier = 1;

// The resolution flags a caller passed to be given these permissions.
std::uint32_t flagsOf(bool mayAskUser, bool mayMountVolumes) {
  // The flags forbid, so each missing permission sets one: a caller that may ask the user but not
  // mount volumes gives kLSSharedFileListDoNotMountVolumes alone.
  return (mayAskUser ? 0 : kLSSharedFileListNoUserInteraction) |
         (mayMountVolumes ? 0 : kLSSharedFileListDoNotMountVolumes);
}

}  // namespace

// Leaves no record in `changes_`, unlike insert().
void SimLoginItems::add(LoginItem item) { entries_.push_back({nextIdentifier++, std::move(item)}); }

std::vector<LoginItem> SimLoginItems::items() const {
  std::vector<LoginItem> items;
  items.reserve(entries_.size());
  for (const Entry& entry : entries_) items.push_back(entry.item);
  return items;
}

std::size_t SimLoginItems::indexOf(std::uint64_t identifier) const {
  std::size_t index = 0;
  while (index < entries_.size() && entries_[index].identifier != identifier) ++index;
  // An unknown identifier gives the list's size, which callers must test for before using the
  // index.
  return index;
}

bool SimLoginItems::openList() {
  if (!listAvailable_) return false;
  ++listsCreated_;
  return true;
}

std::optional<std::vector<std::uint64_t>> SimLoginItems::entryIdentifiers() {
  // No value means the snapshot failed; an empty list gives an empty vector instead.
  if (!snapshotAvailable_) return std::nullopt;
  std::vector<std::uint64_t> identifiers;
  identifiers.reserve(entries_.size());
  for (const Entry& entry : entries_) identifiers.push_back(entry.identifier);
  return identifiers;
}

LoginItemTarget SimLoginItems::resolve(std::uint64_t identifier, bool mayAskUser, bool mayMountVolumes) {
  using Outcome = LoginItemTarget::Outcome;
  std::size_t index = indexOf(identifier);
  if (index == entries_.size()) return {Outcome::NotFound, {}};
  // Logged before the outcome is known, so refused and broken items count as attempts too, but
  // unknown identifiers do not.
  resolutions_.push_back({index, flagsOf(mayAskUser, mayMountVolumes)});
  const LoginItem& entry = entries_[index].item;
  switch (entry.resolution) {
    case Resolution::Broken:
      return {Outcome::NotFound, {}};
    case Resolution::NeedsUserInteraction:
      // With permission the item resolves like a fine one; no question is simulated.
      if (!mayAskUser) return {Outcome::WouldAskUser, {}};
      break;
    case Resolution::NeedsVolumeMount:
      if (!mayMountVolumes) return {Outcome::WouldMountVolume, {}};
      break;
    case Resolution::Fine:
      break;
  }
  return {Outcome::Resolved, entry.url};
}

std::optional<std::uint64_t> SimLoginItems::insert(std::size_t index, const LoginItemEntry& entry) {
  LoginItem item{entry.displayName, entry.target, entry.icon, Resolution::Fine};
  std::uint64_t identifier = nextIdentifier++;
  // `index` may be at most the list's size, which appends. The list takes a copy because the log
  // line below moves `item` away.
  entries_.insert(entries_.begin() + std::ptrdiff_t(index), Entry{identifier, item});
  changes_.push_back({LoginItemChange::Kind::Inserted, index, std::move(item)});
  return identifier;
}

bool SimLoginItems::remove(std::uint64_t identifier) {
  std::size_t index = indexOf(identifier);
  if (index == entries_.size()) return false;
  // Logged before erasing, while the entry still exists and `index` is still its position.
  changes_.push_back({LoginItemChange::Kind::Removed, index, entries_[index].item});
  entries_.erase(entries_.begin() + std::ptrdiff_t(index));
  return true;
}

}  // namespace platform::sim
