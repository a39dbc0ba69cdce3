/*
 * Keeps a list of at most one login item in step with a file that other programs may change.
 * Listing, resolving, inserting and removing each go through refresh, which compares the file with
 * current_ and hands differences to see, where identifiers and the change count move on. Nothing
 * watches the file, so changeCount reflects an outside change only after one of those calls has
 * looked.
 */
#include "platform/linux/LinuxLoginItems.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Log.h"
#include "platform/base/RegularFile.h"
#include "platform/common/SettingsFolder.h"
#include "platform/linux/DesktopEntry.h"

namespace platform::lnx {

namespace {

constexpr const char* kTargetKey = "X-Tarnwick-Target";

// GKeyFile escapes line breaks in the values it is given, so a target containing one cannot add a
// line to the entry.
std::string entryText(const std::string& exec, const std::string& target) {
  KeyFileHandle entry(g_key_file_new());
  g_key_file_set_string(entry.get(), kDesktopEntryGroup, "Type", "Application");
  g_key_file_set_string(entry.get(), kDesktopEntryGroup, "Name", "Tarnwick");
  g_key_file_set_string(entry.get(), kDesktopEntryGroup, "Exec", exec.c_str());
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
    // A missing file or a path through something that is not a folder means an empty list. Other
    // errors, such as a denied permission, leave current_ as it was, since the entry may still be
    // there.
    if (errno != ENOENT && errno != ENOTDIR) return unreadable(std::strerror(errno));
    see(std::nullopt);
    return Refresh::Read;
  }
  // An unchanged file is not read again. The nanoseconds matter: a rewrite in place of the same
  // size within the same second differs only there.
  if (current_ && current_->device == info.st_dev && current_->inode == info.st_ino &&
      current_->modified.tv_sec == info.st_mtim.tv_sec && current_->modified.tv_nsec == info.st_mtim.tv_nsec &&
      current_->size == info.st_size)
    return Refresh::Read;
  std::string contents, reason;
  switch (readRegularFile(path_, kMostDesktopEntryBytes, contents, reason)) {
    case FileRead::Failed:
    case FileRead::TooLarge:
      return unreadable(reason);
    // The file can vanish between the stat above and this read.
    case FileRead::Missing:
      see(std::nullopt);
      return Refresh::Read;
    case FileRead::Read:
      break;
  }
  // Forgetting the reason here lets the same failure be logged again if it comes back later.
  unreadable_.clear();
  std::string target;
  // A file that is no desktop entry is still this program's entry, one that resolves to nothing.
  if (KeyFileHandle entry = parseDesktopEntry(contents)) {
    // A missing Hidden key reads as false, so ordinary entries pass. A hidden one leaves current_
    // empty, so it is read afresh at each refresh until it changes.
    if (g_key_file_get_boolean(entry.get(), kDesktopEntryGroup, "Hidden", nullptr)) {
      see(std::nullopt);
      return Refresh::Read;
    }
    CharsHandle value(g_key_file_get_string(entry.get(), kDesktopEntryGroup, kTargetKey, nullptr));
    if (value) target = value.get();
  }
  // These details were taken before the contents were read. If the file changed in between, they
  // are the older ones, so the next refresh finds a difference and reads again.
  see(Seen{info.st_dev, info.st_ino, info.st_mtim, info.st_size, std::move(target)});
  return Refresh::Read;
}

LinuxLoginItems::Refresh LinuxLoginItems::unreadable(const std::string& reason) {
  // Said once, not at every look at the list, until it is read again.
  if (reason != unreadable_) NSLog("The login item %s cannot be read: %s", {path_, reason});
  unreadable_ = reason;
  return Refresh::Unreadable;
}

void LinuxLoginItems::see(std::optional<Seen> seen) {
  // Going from no entry to no entry is not a change, so the count stays put.
  if (!seen && !current_) return;
  // Identifiers are not reused: a first entry gets 1, its removal leaves identifier_ at 1 with
  // current_ empty, and the next entry gets 2. That is why callers test current_ as well as the
  // identifier.
  if (seen) identifier_ = nextIdentifier_++;
  current_ = std::move(seen);
  ++changes_;
}

std::optional<std::vector<std::uint64_t>> LinuxLoginItems::entryIdentifiers() {
  // No value means that the list could not be read; an empty vector means that it was read and
  // holds nothing.
  if (refresh() == Refresh::Unreadable) return std::nullopt;
  if (!current_) return std::vector<std::uint64_t>{};
  return std::vector<std::uint64_t>{identifier_};
}

LoginItemTarget LinuxLoginItems::resolve(std::uint64_t identifier, bool, bool) {
  using Outcome = LoginItemTarget::Outcome;
  if (refresh() == Refresh::Unreadable || !current_ || identifier != identifier_) return {Outcome::NotFound, {}};
  Ref<URL> target = URL::withString(current_->target);
  struct stat info {};
  if (!target || !target->isFileURL() || ::stat(target->path().c_str(), &info) != 0) return {Outcome::NotFound, {}};
  return {Outcome::Resolved, target->text()};
}

std::optional<std::uint64_t> LinuxLoginItems::insert(std::size_t, const LoginItemEntry& entry) {
  std::optional<std::string> exec = execLineStarting(executable_);
  if (!exec) {
    NSLog("The login item cannot start %s: a desktop entry holds only UTF-8 text, and its path is not", {executable_});
    return std::nullopt;
  }
  // What a link there leads to may be anyone's: the entry takes the link's place instead.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    NSLog(
        "The login item %s is a symbolic link; it is replaced by a file of its own and what it led to is left as "
        "it is",
        {path_});
  std::string reason;
  if (!common::replaceFileAtomically(path_, entryText(*exec, entry.target), common::Links::Replace, reason)) {
    NSLog("The login item could not be written to %s: %s", {path_, reason});
    return std::nullopt;
  }
  // Whatever stood there before is gone: what was written is a new entry.
  see(std::nullopt);
  // With current_ just cleared, refresh cannot take its unchanged shortcut: it reads back what was
  // written and gives it a new identifier. Replacing a listed entry thus adds two to the change
  // count, a first insertion one.
  if (refresh() == Refresh::Unreadable || !current_) return std::nullopt;
  return identifier_;
}

bool LinuxLoginItems::remove(std::uint64_t identifier) {
  if (refresh() == Refresh::Unreadable || !current_ || identifier != identifier_) return false;
  // A file already gone counts as removed. unlink takes away a symbolic link itself, not what it
  // leads to.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
  see(std::nullopt);
  return true;
}

}  // namespace platform::lnx
