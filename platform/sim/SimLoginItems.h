#pragma once
// The simulated login-items list: entries a test seeds and reads back, each with how its
// target resolves, and a record of what was asked and changed. Installed as the
// login-items service while it lives.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/LoginItems.h"

namespace platform::sim {

enum class Resolution : std::uint8_t {
  Fine,
  NeedsUserInteraction,  // fails under kLSSharedFileListNoUserInteraction (userCanceledErr)
  NeedsVolumeMount,      // fails under kLSSharedFileListDoNotMountVolumes (nsvErr)
  Broken,                // always fails (fnfErr)
};

struct LoginItem {
  std::string displayName;
  std::string url;   // the target as resolution gives it, a file URL's text
  std::string icon;  // the file whose icon the entry shows; empty for none
  Resolution resolution = Resolution::Fine;
};

struct LoginItemChange {
  enum class Kind : std::uint8_t { Inserted, Removed } kind;
  std::size_t index;  // where the entry was inserted, or where it stood
  LoginItem item;
};

struct LoginItemResolution {
  std::size_t index;  // where the entry stood when resolved
  std::uint32_t flags;
};

class SimLoginItems final : public LoginItemsService {
 public:
  SimLoginItems() = default;
  SimLoginItems(const SimLoginItems&) = delete;
  SimLoginItems& operator=(const SimLoginItems&) = delete;

  // Adds an entry at the end, as the user or another program might; not recorded as a change.
  void add(LoginItem item);
  // The entries in list order.
  std::vector<LoginItem> items() const;
  // Insertions and removals made through the service, oldest first.
  const std::vector<LoginItemChange>& changes() const { return changes_; }
  const std::vector<LoginItemResolution>& resolutions() const { return resolutions_; }
  std::size_t listsCreated() const { return listsCreated_; }
  std::size_t snapshotsTaken() const { return snapshotsTaken_; }

  // Scripted failures: no list can be created, or a list gives no snapshot.
  void setListAvailable(bool available) { listAvailable_ = available; }
  void setSnapshotAvailable(bool available) { snapshotAvailable_ = available; }

  Ref<SharedFileList> createList(const String& listType) override;
  Ref<Array> copySnapshot(SharedFileList& list, std::uint32_t* seed) override;
  OSStatus resolveItem(SharedFileListItem& item, std::uint32_t flags, URL** outURL) override;
  Ref<SharedFileListItem> insertItemURL(SharedFileList& list, SharedFileListItem& insertAfter,
                                        const String* displayName, IconRef* icon, const URL& url) override;
  OSStatus removeItem(SharedFileList& list, SharedFileListItem& item) override;

 private:
  struct Entry {
    std::uint64_t identifier;
    LoginItem item;
  };
  // The entry's index, or entries_.size() when it is gone.
  std::size_t indexOf(const SharedFileListItem& item) const;

  std::vector<Entry> entries_;
  std::vector<LoginItemChange> changes_;
  std::vector<LoginItemResolution> resolutions_;
  std::uint32_t seed_ = 1;
  std::size_t listsCreated_ = 0;
  std::size_t snapshotsTaken_ = 0;
  bool listAvailable_ = true;
  bool snapshotAvailable_ = true;
  Installed<LoginItemsService> installation_{*this};
};

}  // namespace platform::sim
