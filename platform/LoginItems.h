#pragma once
// The user's login items as a Launch Services shared file list: the applications opened when
// the user logs in. A backend implements `LoginItemsService` and installs it (a desktop
// without such a list may keep it as autostart entries); without one no list can be created.

#include <cstdint>

#include "platform/Files.h"
#include "platform/base/Object.h"
#include "platform/ProcessManager.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

// An open shared file list; owned by whoever created it.
class SharedFileList final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::SharedFileList;
  TypeID typeID() const override { return kTypeID; }
};

// One entry of a snapshot. It names the entry, not its state: after the entry is removed the
// item still lives but requests about it fail.
class SharedFileListItem final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::SharedFileListItem;
  explicit SharedFileListItem(std::uint64_t identifier) : identifier_(identifier) {}
  TypeID typeID() const override { return kTypeID; }
  // The backend's name for the entry; 0 for the two insertion positions below.
  std::uint64_t identifier() const { return identifier_; }

 private:
  std::uint64_t identifier_;
};

// The list type of the user's session login items.
extern String* const kLSSharedFileListSessionLoginItems;
// Insertion positions: before the first entry, after the last.
extern SharedFileListItem* const kLSSharedFileListItemBeforeFirst;
extern SharedFileListItem* const kLSSharedFileListItemLast;

// Resolution flags: never ask the user, never mount a volume.
inline constexpr std::uint32_t kLSSharedFileListNoUserInteraction = 1;
inline constexpr std::uint32_t kLSSharedFileListDoNotMountVolumes = 2;

// Resolution failures under those flags.
inline constexpr OSStatus userCanceledErr = -128;
inline constexpr OSStatus nsvErr = -35;

class LoginItemsService {
 public:
  virtual ~LoginItemsService() = default;
  // A new handle on the list of `listType`, or null when there is no such list.
  virtual Ref<SharedFileList> createList(const String& listType) = 0;
  // The list's entries in list order (owned array of SharedFileListItem), or null.
  virtual Ref<Array> copySnapshot(SharedFileList& list, std::uint32_t* seed) = 0;
  // noErr and `*outURL` owned (when `outURL` is given), or an error status without a URL.
  virtual OSStatus resolveItem(SharedFileListItem& item, std::uint32_t flags, URL** outURL) = 0;
  // Adds an entry after `insertAfter` (one of the two positions, or an entry of the list).
  virtual Ref<SharedFileListItem> insertItemURL(SharedFileList& list, SharedFileListItem& insertAfter,
                                                const String* displayName, IconRef* icon, const URL& url) = 0;
  virtual OSStatus removeItem(SharedFileList& list, SharedFileListItem& item) = 0;
};

// Owned; null when the list cannot be created. No options are used.
Ref<SharedFileList> LSSharedFileListCreate(const String* listType);
// The snapshot, owned; `*seed` receives the list's change counter. Null when there is none.
Ref<Array> LSSharedFileListCopySnapshot(SharedFileList* list, std::uint32_t* seed);
// The entry's target: noErr and `*outURL` owned, or an error status with `*outURL` null. With
// kLSSharedFileListNoUserInteraction an entry that would need to ask the user fails, and
// with kLSSharedFileListDoNotMountVolumes one on a volume that is not mounted fails. No file
// reference is handed out.
OSStatus LSSharedFileListItemResolve(SharedFileListItem* item, std::uint32_t flags, URL** outURL);
// Adds `url` under `displayName` (null: the backend chooses) with `icon` (null: none); no
// properties are set or cleared. The new entry, owned; null when nothing was added.
Ref<SharedFileListItem> LSSharedFileListInsertItemURL(SharedFileList* list, SharedFileListItem* insertAfter,
                                                      const String* displayName, IconRef* icon, const URL* url);
OSStatus LSSharedFileListItemRemove(SharedFileList* list, SharedFileListItem* item);

}  // namespace platform
