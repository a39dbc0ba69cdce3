#pragma once
// File work for the settings store: whole-file reads, atomic replacement and
// setting an unreadable file aside. Failures are results; nothing here throws or aborts.

#include <string>

namespace platform::common {

enum class FileRead { Read, Missing, Failed };

// Reads the whole file into `contents`. Missing: neither the file nor its folder exists.
FileRead readWholeFile(const std::string& path, std::string& contents);

// Replaces `path` with `contents` so that a reader sees the old file or the new one, never a
// part: a new file beside it is written and flushed to disk, then renamed over the old one.
// Makes the missing folders first. False, with the old file untouched, on any failure.
bool replaceFileAtomically(const std::string& path, const std::string& contents);

// Moves the file (or whatever stands there) to a free name beside it, "<path>.unreadable",
// "<path>.unreadable-2", and so on. The name it went to, or empty when it could not move.
std::string setFileAside(const std::string& path);

}  // namespace platform::common
