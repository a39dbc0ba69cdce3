#pragma once
// The file-backed user-defaults store: its settings live in "settings.json" in a folder given
// at construction (the user's configuration folder in real use, a temporary one in tests),
// in the format of SettingsFile.h. Every change rewrites the file atomically. A file that
// cannot be read or is not a settings file is set aside at start (renamed, never
// overwritten) and the store begins empty, so the registered defaults serve; if it cannot
// be set aside the store keeps its changes in memory only and leaves the file alone.
// Installed as the user-defaults store while it lives.

#include <string>

#include "platform/UserDefaults.h"

namespace platform::common {

class FileUserDefaults final : public UserDefaultsService {
 public:
  explicit FileUserDefaults(std::string folder);
  FileUserDefaults(const FileUserDefaults&) = delete;
  FileUserDefaults& operator=(const FileUserDefaults&) = delete;

  void registerDefaults(const Dictionary& defaults) override;
  Ref<Object> objectForKey(const String& key) override;
  void setObject_forKey(const Object* value, const String& key) override;

  const std::string& filePath() const { return path_; }
  // Where an unreadable file was moved at start; empty when none was.
  const std::string& setAsidePath() const { return setAside_; }

 private:
  void load();
  void save();

  std::string path_;
  std::string setAside_;
  bool persisting_ = true;
  Ref<Dictionary> values_ = Dictionary::create();
  Ref<Dictionary> registered_ = Dictionary::create();
  Installed<UserDefaultsService> installation_{*this};
};

}  // namespace platform::common
