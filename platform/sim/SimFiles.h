#pragma once
// The simulated file system as the file manager knows it: the files and directories a test
// declares, with their display names and icons. Nothing else exists. Installed as the file
// service while it lives.

#include <string>
#include <unordered_map>

#include "platform/Files.h"

namespace platform::sim {

struct SimFile {
  bool isDirectory = false;
  std::string displayName;  // empty: the path's last component
  bool hasIcon = true;
};

class SimFiles final : public FileService {
 public:
  SimFiles() = default;
  SimFiles(const SimFiles&) = delete;
  SimFiles& operator=(const SimFiles&) = delete;

  // Declares a file at the absolute `path` (a trailing "/" is ignored).
  void add(std::string_view path, SimFile file = {});

  bool fileExists(const std::string& path, bool* isDirectory) override;
  std::string displayNameAtPath(const std::string& path) override;
  // An icon made for the file; noIconDataAvailableErr for one without, fnfErr for no file.
  OSStatus copyIconOfFile(const std::string& path, IconRef** out) override;

 private:
  const SimFile* find(std::string_view path) const;

  std::unordered_map<std::string, SimFile> files_;
  Installed<FileService> installation_{*this};
};

}  // namespace platform::sim
