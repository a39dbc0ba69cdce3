#pragma once
// The simulated login-items list: entries a test seeds and reads back, each with how its
// target resolves, and a record of what was asked and changed. Installed as the
// login-items service while it lives.

#include <cstdint>
#include <optional>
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
  std::size_t index;    // where the entry stood when resolved
  std::uint32_t flags;  // as the caller passed them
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

  // Scripted failures: no list can be created, or the list cannot be read (no snapshot, and
  // no insertion that needs to know where the entries stand).
  void setListAvailable(bool available) { listAvailable_ = available; }
  void setSnapshotAvailable(bool available) { snapshotAvailable_ = available; }

  // --- LoginItemsService ---
  bool openList() override;
  std::optional<std::vector<std::uint64_t>> entryIdentifiers() override;
  // Counts the changes made through the service; entries added by `add` leave it alone.
  std::uint32_t changeCount() override { return static_cast<std::uint32_t>(changes_.size()); }
  LoginItemTarget resolve(std::uint64_t identifier, bool mayAskUser, bool mayMountVolumes) override;
  std::optional<std::uint64_t> insert(std::size_t index, const LoginItemEntry& entry) override;
  bool remove(std::uint64_t identifier) override;

 private:
  struct Entry {
    std::uint64_t identifier;
    LoginItem item;
  };
  // The entry's index, or entries_.size() when it is gone.
  std::size_t indexOf(std::uint64_t identifier) const;

  std::vector<Entry> entries_;
  std::vector<LoginItemChange> changes_;
  std::vector<LoginItemResolution> resolutions_;
  std::size_t listsCreated_ = 0;
  bool listAvailable_ = true;
  bool snapshotAvailable_ = true;
  Installed<LoginItemsService> installation_{*this};
};

}  // namespace platform::sim
