#pragma once
// The file-backed user-defaults store: its settings live in "settings.json" in a folder given
// at construction (the user's configuration folder in real use, a temporary one in tests),
// in the format of SettingsFile.h. Every change rewrites the file atomically (through to
// the file a symbolic link there leads to). A file whose contents are not a settings file is
// set aside at start (renamed, never overwritten) and the store begins empty, so the
// registered defaults serve. A file that cannot be read at all (a folder, a FIFO, no
// permission, an input error) is left as it is: the defaults serve and changes stay in
// memory for the session, as they do when a damaged file cannot be set aside. Each of these,
// and every change that could not be saved, is one line in the log. Installed as the
// user-defaults store while it lives.

#include <string>

#include "platform/UserDefaults.h"

namespace platform::common {

class FileUserDefaults final : public UserDefaultsService {
 public:
  // The settings file's name in its folder.
  static constexpr const char* kFileName = "settings.json";

  explicit FileUserDefaults(std::string folder);
  FileUserDefaults(const FileUserDefaults&) = delete;
  FileUserDefaults& operator=(const FileUserDefaults&) = delete;

  void registerDefaults(const Dictionary& defaults) override;
  Ref<Object> objectForKey(const String& key) override;
  void setObject_forKey(const Object* value, const String& key) override;

  const std::string& filePath() const { return path_; }
  // Where a damaged file was moved at start; empty when none was.
  const std::string& setAsidePath() const { return setAside_; }

 private:
  void load();
  void save();

  std::string path_;
  std::string setAside_;
  // Why changes are not saved: the file found at start must stay as it is. Empty while they are.
  std::string notSaving_;
  Ref<Dictionary> values_ = Dictionary::create();
  Ref<Dictionary> registered_ = Dictionary::create();
  Installed<UserDefaultsService> installation_{*this};
};

}  // namespace platform::common
