#pragma once
// Files as the file manager shows them: existence and kind from the file system, the name
// the user sees (a desktop entry's Name=, else the file's name) and the file's icon as the
// icon theme names it through GIO.

#include "platform/Files.h"

namespace platform::lnx {

class LinuxFiles final : public FileService {
 public:
  bool fileExists(const std::string& path, bool* isDirectory) override;
  std::string displayNameAtPath(const std::string& path) override;
  // An icon made for the file; noIconDataAvailableErr when GIO knows none, fnfErr for no file.
  OSStatus copyIconOfFile(const std::string& path, IconRef** out) override;
};

}  // namespace platform::lnx
