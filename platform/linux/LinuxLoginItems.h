#pragma once
// The login items as an XDG autostart entry: "tarnwick.desktop" in the autostart folder
// ($XDG_CONFIG_HOME/autostart) is the whole list, so the list holds at most one entry, the
// one that starts this program; the folder's other entries are never read or touched.
// Inserting writes the entry (atomically, replacing any earlier one), with Exec the running
// program and the target it was given kept beside it; removing deletes it. A symbolic link
// there is never written through: inserting replaces the link with a file of its own, and
// says so in the log. The entry is read only as a regular file of at most 1 MiB: anything
// else there (a FIFO, a folder, a device) makes the list unreadable, once in the log, and is
// never waited on. An entry the user switched off (Hidden=true) is not in the list.
// Identifiers name one version of the file, so an entry another program rewrote is a new
// entry. A program whose path no desktop entry can hold (not UTF-8) is never inserted.

#include <sys/stat.h>

#include <string>

#include "platform/LoginItems.h"

namespace platform::lnx {

class LinuxLoginItems final : public LoginItemsService {
 public:
  // `folder`: the autostart folder; `executable`: the absolute path the entry starts.
  LinuxLoginItems(std::string folder, std::string executable);

  const std::string& entryPath() const { return path_; }

  bool openList() override { return true; }
  std::optional<std::vector<std::uint64_t>> entryIdentifiers() override;
  std::uint32_t changeCount() override { return changes_; }
  // The target the entry was written with, while something exists there.
  LoginItemTarget resolve(std::uint64_t identifier, bool mayAskUser, bool mayMountVolumes) override;
  // False (none) when the folder cannot be written.
  std::optional<std::uint64_t> insert(std::size_t index, const LoginItemEntry& entry) override;
  bool remove(std::uint64_t identifier) override;

 private:
  // What the file's identity and contents were when last seen; none when there is no entry.
  struct Seen {
    dev_t device;
    ino_t inode;
    timespec modified;
    off_t size;
    std::string target;
  };
  enum class Refresh { Read, Unreadable };
  // Brings `current_` up to date with the file; a different file is a new entry.
  Refresh refresh();
  // Unreadable, logged when `reason` differs from the last one logged.
  Refresh unreadable(const std::string& reason);
  void see(std::optional<Seen> seen);

  std::string path_;
  std::string executable_;
  std::optional<Seen> current_;
  // Why the entry could not be read the last time, as logged; empty once it is read.
  std::string unreadable_;
  std::uint64_t identifier_ = 0;
  std::uint64_t nextIdentifier_ = 1;
  std::uint32_t changes_ = 0;
};

}  // namespace platform::lnx
