#include "platform/sim/SimLoginItems.h"

#include "platform/base/Paths.h"

namespace platform::sim {

namespace {
// Shared by every instance, so an item of one list never names an entry of another.
std::uint64_t nextIdentifier = 1;
}  // namespace

void SimLoginItems::add(LoginItem item) { entries_.push_back({nextIdentifier++, std::move(item)}); }

std::vector<LoginItem> SimLoginItems::items() const {
  std::vector<LoginItem> items;
  items.reserve(entries_.size());
  for (const Entry& entry : entries_) items.push_back(entry.item);
  return items;
}

std::size_t SimLoginItems::indexOf(const SharedFileListItem& item) const {
  std::size_t index = 0;
  while (index < entries_.size() && entries_[index].identifier != item.identifier()) ++index;
  return index;
}

Ref<SharedFileList> SimLoginItems::createList(const String& listType) {
  if (!listAvailable_ || !listType.isEqual(*kLSSharedFileListSessionLoginItems)) return nullptr;
  ++listsCreated_;
  return make<SharedFileList>();
}

Ref<Array> SimLoginItems::copySnapshot(SharedFileList&, std::uint32_t* seed) {
  if (!snapshotAvailable_) return nullptr;
  ++snapshotsTaken_;
  *seed = seed_;
  std::vector<Ref<Object>> items;
  items.reserve(entries_.size());
  for (const Entry& entry : entries_) items.push_back(make<SharedFileListItem>(entry.identifier));
  return Array::create(std::move(items));
}

OSStatus SimLoginItems::resolveItem(SharedFileListItem& item, std::uint32_t flags, URL** outURL) {
  std::size_t index = indexOf(item);
  if (index == entries_.size()) return fnfErr;
  resolutions_.push_back({index, flags});
  const LoginItem& entry = entries_[index].item;
  switch (entry.resolution) {
    case Resolution::Broken:
      return fnfErr;
    case Resolution::NeedsUserInteraction:
      if (flags & kLSSharedFileListNoUserInteraction) return userCanceledErr;
      break;
    case Resolution::NeedsVolumeMount:
      if (flags & kLSSharedFileListDoNotMountVolumes) return nsvErr;
      break;
    case Resolution::Fine:
      break;
  }
  if (outURL) *outURL = make<URL>(entry.url).leak();
  return noErr;
}

Ref<SharedFileListItem> SimLoginItems::insertItemURL(SharedFileList&, SharedFileListItem& insertAfter,
                                                     const String* displayName, IconRef* icon, const URL& url) {
  std::size_t index = 0;
  if (&insertAfter == kLSSharedFileListItemLast) {
    index = entries_.size();
  } else if (&insertAfter != kLSSharedFileListItemBeforeFirst) {
    index = indexOf(insertAfter);
    if (index == entries_.size()) return nullptr;
    ++index;
  }
  LoginItem item{displayName ? displayName->text() : lastPathComponent(url.path()), url.text(),
                 icon ? icon->file() : std::string(), Resolution::Fine};
  std::uint64_t identifier = nextIdentifier++;
  entries_.insert(entries_.begin() + std::ptrdiff_t(index), Entry{identifier, item});
  changes_.push_back({LoginItemChange::Kind::Inserted, index, std::move(item)});
  ++seed_;
  return make<SharedFileListItem>(identifier);
}

OSStatus SimLoginItems::removeItem(SharedFileList&, SharedFileListItem& item) {
  std::size_t index = indexOf(item);
  if (index == entries_.size()) return fnfErr;
  changes_.push_back({LoginItemChange::Kind::Removed, index, entries_[index].item});
  entries_.erase(entries_.begin() + std::ptrdiff_t(index));
  ++seed_;
  return noErr;
}

}  // namespace platform::sim
