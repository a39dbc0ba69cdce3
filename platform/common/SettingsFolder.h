#pragma once
// File work for the settings store and the login item: atomic replacement and setting a
// damaged file aside (reads go through platform/base/RegularFile.h). Failures are results,
// with a reason in words fit for a log line; nothing here throws or aborts.

#include <string>

namespace platform::common {

// What a write does with a symbolic link at its path.
enum class Links {
  WriteThrough,  // the link stays and the file it leads to is the one replaced
  Replace,       // the link goes, replaced by a file of its own: what it led to is untouched
};

// Replaces `path` with `contents` so that a reader sees the old file or the new one, never a
// part: a new file beside it is written and flushed to disk, then renamed over the old one.
// The new file keeps the permissions of the regular file it replaces; one that replaces
// nothing (or a link) is the user's alone (0600). Makes the missing folders of `path` first.
// Then removes the new files that earlier writes of the same file left behind when they were
// cut short. False, with the old file untouched and `reason` saying why, on any failure.
bool replaceFileAtomically(const std::string& path, const std::string& contents, Links links, std::string& reason);

// Moves the file (or whatever stands there) to a free name beside it, "<path>.unreadable",
// "<path>.unreadable-2", and so on. The name it went to, or empty, with `reason` saying why,
// when it could not move.
std::string setFileAside(const std::string& path, std::string& reason);

}  // namespace platform::common
