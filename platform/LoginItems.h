#pragma once
// The user's login items as a Launch Services shared file list: the applications opened when
// the user logs in. A backend implements `LoginItemsService` as a plain list and installs it
// (a desktop without such a list may keep it as autostart entries); without one no list can
// be created. List handles, snapshots, insertion positions, resolution flags and the change
// seed are this layer's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // The backend's identifier of the entry; 0 for the two insertion positions below.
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

// An entry to add to the list.
struct LoginItemEntry {
  std::string displayName;
  std::string target;  // the text of the URL that the entry opens
  std::string icon;    // the file whose icon the entry shows; empty for none
};

// What resolving an entry's target came to.
struct LoginItemTarget {
  enum class Outcome : std::uint8_t {
    Resolved,
    NotFound,          // the entry is gone, or nothing is found at its target
    WouldAskUser,      // only asking the user could find the target, and that was not allowed
    WouldMountVolume,  // the target is on a volume that is not mounted, and mounting was not allowed
  } outcome;
  std::string url;  // the target's URL text when resolved
};

// The user's login items as a plain list. Its entries are named by identifiers that the
// backend chooses, stable for an entry's life and never reused.
class LoginItemsService {
 public:
  virtual ~LoginItemsService() = default;
  // Whether the list can be opened now.
  virtual bool openList() = 0;
  // The entries in list order, or none when the list cannot be read.
  virtual std::optional<std::vector<std::uint64_t>> entryIdentifiers() = 0;
  // A number that changes whenever the list does.
  virtual std::uint32_t changeCount() = 0;
  virtual LoginItemTarget resolve(std::uint64_t identifier, bool mayAskUser, bool mayMountVolumes) = 0;
  // Adds `entry` at `index`, at most the number of entries; its identifier, or none when nothing was added.
  virtual std::optional<std::uint64_t> insert(std::size_t index, const LoginItemEntry& entry) = 0;
  // False when there is no such entry.
  virtual bool remove(std::uint64_t identifier) = 0;
};

// Owned; null when the list cannot be created. No options are used.
Ref<SharedFileList> LSSharedFileListCreate(const String* listType);
// The snapshot, owned; `*seed` receives the list's change counter, never 0. Null when there
// is none, with `*seed` 0.
Ref<Array> LSSharedFileListCopySnapshot(SharedFileList* list, std::uint32_t* seed);
// The entry's target: noErr and `*outURL` owned, or an error status with `*outURL` null. With
// kLSSharedFileListNoUserInteraction an entry that would need to ask the user fails, and
// with kLSSharedFileListDoNotMountVolumes one on a volume that is not mounted fails. No file
// reference is handed out.
OSStatus LSSharedFileListItemResolve(SharedFileListItem* item, std::uint32_t flags, URL** outURL);
// Adds `url` under `displayName` (null: the last component of the URL's path) with `icon`
// (null: none); no properties are set or cleared. The new entry, owned; null when nothing was
// added, also when `insertAfter` is an entry no longer in the list.
Ref<SharedFileListItem> LSSharedFileListInsertItemURL(SharedFileList* list, SharedFileListItem* insertAfter,
                                                      const String* displayName, IconRef* icon, const URL* url);
OSStatus LSSharedFileListItemRemove(SharedFileList* list, SharedFileListItem* item);

}  // namespace platform
