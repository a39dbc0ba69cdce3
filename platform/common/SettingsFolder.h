#pragma once
// File work for the settings store: whole-file reads, atomic replacement and setting a
// damaged file aside. Failures are results, with a reason in words fit for a log line;
// nothing here throws or aborts.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::common {

enum class FileRead { Read, Missing, Failed };

// Reads the whole file into `contents`. Missing: neither the file nor its folder exists.
FileRead readWholeFile(const std::string& path, std::string& contents);
// The same for a file that must be a regular one: the open never waits (a FIFO without a
// writer does not hang it), and a folder, a FIFO, a device or a file of more than `most` bytes
// is Failed. `reason` says why a read failed.
FileRead readRegularFile(const std::string& path, std::string& contents, std::string& reason,
                         std::size_t most = SIZE_MAX);

// Replaces `path` with `contents` so that a reader sees the old file or the new one, never a
// part: a new file beside it is written and flushed to disk, then renamed over the old one.
// A symbolic link at `path` stays: the file it leads to is the one replaced. Makes the
// missing folders of `path` first. Then removes the new files that earlier writes of the
// same file left behind when they were cut short. False, with the old file untouched and
// `reason` saying why, on any failure.
bool replaceFileAtomically(const std::string& path, const std::string& contents, std::string& reason);

// Moves the file (or whatever stands there) to a free name beside it, "<path>.unreadable",
// "<path>.unreadable-2", and so on. The name it went to, or empty, with `reason` saying why,
// when it could not move.
std::string setFileAside(const std::string& path, std::string& reason);

}  // namespace platform::common
