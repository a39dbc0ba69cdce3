/*
 * Implements the shared file list calls on top of a backend that knows only identifiers and
 * indexes. A snapshot turns identifiers into items, and resolving or removing an item passes its
 * identifier back to the backend. Inserting first turns the item to insert after into an index.
 * The list handle carries no data and is only checked for null, since the entries stay with the
 * service.
 */
#include "platform/LoginItems.h"

#include <algorithm>
#include <deque>

#include "platform/base/Paths.h"

namespace platform {

namespace {

LoginItemsService* service() { return installed<LoginItemsService>(); }

SharedFileListItem* position() {
  // Process-lived and never released, like the platform's own constants.
  static std::deque<SharedFileListItem> positions;
  // A deque keeps its elements in place when it grows at the end. The second call therefore leaves
  // the first position's address valid, and that address is its identity.
  return Object::immortal(&positions.emplace_back(0));
}

bool isPosition(const SharedFileListItem& item) {
  // Compared by address, because both positions carry identifier 0 and could not be told apart by
  // it.
  return &item == kLSSharedFileListItemBeforeFirst || &item == kLSSharedFileListItemLast;
}

// Where an entry added after `insertAfter` goes; none when `insertAfter` is no longer in the
// list or the list cannot be read.
std::optional<std::size_t> insertionIndex(LoginItemsService& loginItems, const SharedFileListItem& insertAfter) {
  // The front is index 0 whatever the list holds, so the backend need not be asked for its
  // entries.
  if (&insertAfter == kLSSharedFileListItemBeforeFirst) return 0;
  std::optional<std::vector<std::uint64_t>> identifiers = loginItems.entryIdentifiers();
  if (!identifiers) return std::nullopt;
  if (&insertAfter == kLSSharedFileListItemLast) return identifiers->size();
  auto found = std::find(identifiers->begin(), identifiers->end(), insertAfter.identifier());
  if (found == identifiers->end()) return std::nullopt;
  // One past the entry found: with identifiers 7, 9, 4 and insertAfter 9, the offset is 1 and the
  // new entry goes to index 2, before 4.
  return static_cast<std::size_t>(found - identifiers->begin()) + 1;
}

OSStatus statusOf(LoginItemTarget::Outcome outcome) {
  switch (outcome) {
    case LoginItemTarget::Outcome::Resolved:
      return noErr;
    case LoginItemTarget::Outcome::WouldAskUser:
      return userCanceledErr;
    case LoginItemTarget::Outcome::WouldMountVolume:
      return nsvErr;
    case LoginItemTarget::Outcome::NotFound:
      break;
  }
  return fnfErr;
}

}  // namespace

String* const kLSSharedFileListSessionLoginItems = str("com.apple.LSSharedFileList.SessionLoginItems");
SharedFileListItem* const kLSSharedFileListItemBeforeFirst = position();
SharedFileListItem* const kLSSharedFileListItemLast = position();

Ref<SharedFileList> LSSharedFileListCreate(const String* listType) {
  // The session login items are the only list there is.
  if (!listType || !listType->isEqual(*kLSSharedFileListSessionLoginItems)) return nullptr;
  return service() && service()->openList() ? make<SharedFileList>() : nullptr;
}

Ref<Array> LSSharedFileListCopySnapshot(SharedFileList* list, std::uint32_t* seed) {
  // Cleared before any check, so that every null return below leaves the seed at 0.
  if (seed) *seed = 0;
  if (!list || !service()) return nullptr;
  std::optional<std::vector<std::uint64_t>> identifiers = service()->entryIdentifiers();
  if (!identifiers) return nullptr;
  // 0 stays free for "no snapshot".
  if (seed) *seed = service()->changeCount() + 1;
  std::vector<Ref<Object>> items;
  items.reserve(identifiers->size());
  for (std::uint64_t identifier : *identifiers) items.push_back(make<SharedFileListItem>(identifier));
  return Array::create(std::move(items));
}

OSStatus LSSharedFileListItemResolve(SharedFileListItem* item, std::uint32_t flags, URL** outURL) {
  if (outURL) *outURL = nullptr;
  if (!item) return paramErr;
  // A position names no entry, so its identifier 0 is never sent to the backend.
  if (!service() || isPosition(*item)) return fnfErr;
  // The flags forbid while the backend's parameters permit, hence the negations: flags of 1 give
  // mayAskUser false and mayMountVolumes true.
  LoginItemTarget target = service()->resolve(item->identifier(), !(flags & kLSSharedFileListNoUserInteraction),
                                              !(flags & kLSSharedFileListDoNotMountVolumes));
  OSStatus status = statusOf(target.outcome);
  // leak() hands the reference to the caller, who must release it. Without outURL no URL object is
  // made and only the status is reported.
  if (status == noErr && outURL) *outURL = make<URL>(std::move(target.url)).leak();
  return status;
}

Ref<SharedFileListItem> LSSharedFileListInsertItemURL(SharedFileList* list, SharedFileListItem* insertAfter,
                                                      const String* displayName, IconRef* icon, const URL* url) {
  if (!list || !insertAfter || !url || !service()) return nullptr;
  std::optional<std::size_t> index = insertionIndex(*service(), *insertAfter);
  if (!index) return nullptr;
  // Only a null name falls back to the path's last component; an empty one is passed on as it is.
  // The icon travels as the name of its file, not as an image.
  LoginItemEntry entry{displayName ? displayName->text() : lastPathComponent(url->path()), url->text(),
                       icon ? icon->file() : std::string()};
  std::optional<std::uint64_t> identifier = service()->insert(*index, entry);
  return identifier ? make<SharedFileListItem>(*identifier) : nullptr;
}

OSStatus LSSharedFileListItemRemove(SharedFileList* list, SharedFileListItem* item) {
  if (!list || !item) return paramErr;
  if (!service() || isPosition(*item)) return fnfErr;
  return service()->remove(item->identifier()) ? noErr : fnfErr;
}

}  // namespace platform
