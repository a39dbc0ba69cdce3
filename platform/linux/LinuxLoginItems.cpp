/*
 * Keeps the one login item in a file and numbers each version of it that is seen. Listing,
 * resolving and removing start with refresh(), which compares the file's identity with current_
 * and reads the contents only when it differs; insert() writes the file first and refreshes after.
 * see() is the one place that changes the current entry, its identifier and the change count. When
 * the file cannot be read, the last seen state stays and the caller gets a failure.
 */
#include "platform/linux/LinuxLoginItems.h"

#include <unistd.h>

#include <cerrno>

#include "platform/Log.h"
#include "platform/common/SettingsFolder.h"
#include "platform/linux/DesktopEntry.h"

namespace platform::lnx {

namespace {

constexpr const char* kTargetKey = "X-Tarnwick-Target";

std::string entryText(const std::string& executable, const std::string& target) {
  KeyFileHandle entry(g_key_file_new());
  g_key_file_set_string(entry.get(), kDesktopEntryGroup, "Type", "Application");
  g_key_file_set_string(entry.get(), kDesktopEntryGroup, "Name", "Tarnwick");
  g_key_file_set_string(entry.get(), kDesktopEntryGroup, "Exec", execArgument(executable).c_str());
  g_key_file_set_string(entry.get(), kDesktopEntryGroup, kTargetKey, target.c_str());
  CharsHandle text(g_key_file_to_data(entry.get(), nullptr, nullptr));
  return text.get();
}

}  // namespace

LinuxLoginItems::LinuxLoginItems(std::string folder, std::string executable)
    : path_(std::move(folder) + "/tarnwick.desktop"), executable_(std::move(executable)) {}

LinuxLoginItems::Refresh LinuxLoginItems::refresh() {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) {
    // These two errors prove that no entry exists. Others, such as a denied permission, prove
    // nothing, so the known entry is kept.
    if (errno != ENOENT && errno != ENOTDIR) return Refresh::Unreadable;
    see(std::nullopt);
    return Refresh::Read;
  }
  if (current_ && current_->device == info.st_dev && current_->inode == info.st_ino &&
      current_->modified.tv_sec == info.st_mtim.tv_sec && current_->modified.tv_nsec == info.st_mtim.tv_nsec &&
      current_->size == info.st_size)
    return Refresh::Read;
  std::string contents;
  switch (common::readWholeFile(path_, contents)) {
    case common::FileRead::Failed:
      return Refresh::Unreadable;
    case common::FileRead::Missing:
      // The file went away between stat() and the read.
      see(std::nullopt);
      return Refresh::Read;
    case common::FileRead::Read:
      break;
  }
  KeyFileHandle entry(g_key_file_new());
  std::string target;
  // A file that is no desktop entry is still this program's entry, one that resolves to nothing.
  if (g_key_file_load_from_data(entry.get(), contents.data(), contents.size(), G_KEY_FILE_NONE, nullptr)) {
    if (g_key_file_get_boolean(entry.get(), kDesktopEntryGroup, "Hidden", nullptr)) {
      see(std::nullopt);
      return Refresh::Read;
    }
    CharsHandle value(g_key_file_get_string(entry.get(), kDesktopEntryGroup, kTargetKey, nullptr));
    if (value) target = value.get();
  }
  // The identity was taken before the contents were read. If the file was replaced in between, the
  // next refresh() finds a mismatch and reads again.
  see(Seen{info.st_dev, info.st_ino, info.st_mtim, info.st_size, std::move(target)});
  return Refresh::Read;
}

void LinuxLoginItems::see(std::optional<Seen> seen) {
  // No entry before and none now is no change. Otherwise the count rises; a rewrite of entry 1
  // makes it entry 2, and 1 no longer resolves.
  if (!seen && !current_) return;
  if (seen) identifier_ = nextIdentifier_++;
  current_ = std::move(seen);
  ++changes_;
}

std::optional<std::vector<std::uint64_t>> LinuxLoginItems::entryIdentifiers() {
  if (refresh() == Refresh::Unreadable) return std::nullopt;
  if (!current_) return std::vector<std::uint64_t>{};
  return std::vector<std::uint64_t>{identifier_};
}

LoginItemTarget LinuxLoginItems::resolve(std::uint64_t identifier, bool, bool) {
  using Outcome = LoginItemTarget::Outcome;
  if (refresh() == Refresh::Unreadable || !current_ || identifier != identifier_) return {Outcome::NotFound, {}};
  Ref<URL> target = URL::withString(current_->target);
  struct stat info {};
  // The target has to be a file URL and exist at this moment; stat() follows links, so a dangling
  // one is not found.
  if (!target || !target->isFileURL() || ::stat(target->path().c_str(), &info) != 0) return {Outcome::NotFound, {}};
  return {Outcome::Resolved, target->text()};
}

std::optional<std::uint64_t> LinuxLoginItems::insert(std::size_t, const LoginItemEntry& entry) {
  std::string reason;
  if (!common::replaceFileAtomically(path_, entryText(executable_, entry.target), reason)) {
    NSLog("The login item could not be written to %s: %s", {path_, reason});
    return std::nullopt;
  }
  // Whatever stood there before is gone: what was written is a new entry.
  see(std::nullopt);
  // Forgetting the old entry made this refresh() read the new file whatever its identity.
  // Replacing an entry thus raises the change count by two, a first entry by one.
  if (refresh() == Refresh::Unreadable || !current_) return std::nullopt;
  return identifier_;
}

bool LinuxLoginItems::remove(std::uint64_t identifier) {
  if (refresh() == Refresh::Unreadable || !current_ || identifier != identifier_) return false;
  // Already gone counts as removed.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
  see(std::nullopt);
  return true;
}

}  // namespace platform::lnx
