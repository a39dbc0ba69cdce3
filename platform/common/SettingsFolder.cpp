#include "platform/common/SettingsFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/base/FileDescriptor.h"

namespace platform::common {

namespace {

// The system's words for `error`, the reason a log line gives.
std::string errorText(int error) { return std::strerror(error); }

// False, with the reason for the current errno.
bool failed(std::string& reason) {
  reason = errorText(errno);
  return false;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool makeFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  std::string parent = folderOf(folder);
  if (parent != folder && !makeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The file a write to `path` lands in: `path` itself, or the end of the chain of symbolic
// links that starts there (which need not exist yet).
bool followLinks(const std::string& path, std::string& target, std::string& reason) {
  constexpr int kMostLinks = 40;  // as the system itself follows
  target = path;
  for (int link = 0; link < kMostLinks; ++link) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (length < 0) return failed(reason);
    if (std::size_t(length) == sizeof buffer) {
      reason = errorText(ENAMETOOLONG);
      return false;
    }
    std::string next(buffer, std::size_t(length));
    target = next.starts_with('/') ? next : folderOf(target) + "/" + next;
  }
  reason = errorText(ELOOP);
  return false;
}

bool writeAll(int fd, const std::string& contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t written = ::write(fd, contents.data() + done, contents.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    done += std::size_t(written);
  }
  return true;
}

// Best effort: the new file is in place either way, only its durability is at stake.
void syncFolder(const std::string& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

constexpr std::string_view kNewFileMark = ".new-";
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX that mkostemp fills in

// A new file of a write of `file`, by its name: "<file>.new-" and six letters or digits.
bool isNewFileOf(std::string_view name, const std::string& file) {
  std::size_t stem = file.size() + kNewFileMark.size();
  if (name.size() != stem + kUniqueLength || name.substr(0, file.size()) != file ||
      name.substr(file.size(), kNewFileMark.size()) != kNewFileMark)
    return false;
  for (char c : name.substr(stem))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Every write holds a lock on its new file until it is renamed, so one that nobody holds
// was left by a write that was cut short.
void removeAbandonedNewFiles(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(folderOf(path).c_str()), ::closedir);
  if (!folder) return;
  const std::string file = nameOf(path);
  while (const dirent* entry = ::readdir(folder.get())) {
    if (!isNewFileOf(entry->d_name, file)) continue;
    FileDescriptor fd(::openat(::dirfd(folder.get()), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(::dirfd(folder.get()), entry->d_name, 0);
  }
}

}  // namespace

bool replaceFileAtomically(const std::string& path, const std::string& contents, Links links, std::string& reason) {
  std::string target = path;
  if (!makeFolders(folderOf(path))) return failed(reason);
  if (links == Links::WriteThrough && !followLinks(path, target, reason)) return false;
  std::string temporary = target + std::string(kNewFileMark) + std::string(kUniqueLength, 'X');
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return failed(reason);
  struct stat replaced {};
  const bool keepsMode = ::lstat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  // The lock lasts until the rename is done, so that no other write takes this file for an
  // abandoned one; flushed first, so that the name never stands for a part of the contents.
  if ((keepsMode && ::fchmod(fd.get(), replaced.st_mode & 07777) != 0) || ::flock(fd.get(), LOCK_EX) != 0 ||
      !writeAll(fd.get(), contents) || ::fsync(fd.get()) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
    failed(reason);
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk only with the folder's entry.
  syncFolder(folderOf(target));
  removeAbandonedNewFiles(target);
  return true;
}

std::string setFileAside(const std::string& path, std::string& reason) {
  constexpr int kAttempts = 100;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    std::string aside = path + ".unreadable";
    if (attempt > 1) aside.append(1, '-').append(std::to_string(attempt));
    struct stat info {};
    if (::lstat(aside.c_str(), &info) == 0) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    reason = errorText(errno);
    return {};
  }
  reason = "every name up to " + nameOf(path) + ".unreadable-" + std::to_string(kAttempts) + " is taken";
  return {};
}

}  // namespace platform::common
