#pragma once
// The one way a file is read: whatever stands at the path (a FIFO, a device, a folder, a
// huge file) costs no wait and no more than the bound its kind allows. The open never
// waits for a writer, only a regular file is read, and never more than `most` bytes of it.
// A symbolic link is followed, to a regular file only. Nothing here throws or aborts.

#include <cstddef>
#include <string>

namespace platform {

enum class FileRead {
  Read,
  Missing,   // neither the file nor its folder exists
  TooLarge,  // a regular file of more than `most` bytes: nothing of it is kept
  Failed,    // not a regular file, or the system refused: `reason` says why
};

// Reads the whole regular file at `path` into `contents`; `reason` (fit for a log line) says
// why it was not read.
FileRead readRegularFile(const std::string& path, std::size_t most, std::string& contents, std::string& reason);

}  // namespace platform
