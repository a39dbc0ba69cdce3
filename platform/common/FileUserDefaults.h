#pragma once
// The file-backed user-defaults store: its settings live in "settings.json" in a folder given
// at construction (the user's configuration folder in real use, a temporary one in tests),
// in the format of SettingsFile.h, at most 1 MiB. Every change rewrites the file atomically
// (through to the file a symbolic link there leads to). A file whose contents are not a
// settings file, or of more than 1 MiB (which is not read at all), is set aside at start
// (renamed, never overwritten) and the store begins empty, so the registered defaults serve;
// settings in it whose texts are not UTF-8 are left out and the others read. A file that
// cannot be read at all (a folder, a FIFO, no permission, an input error) is left as it is:
// the defaults serve and changes stay in memory for the session, as they do when a damaged
// file cannot be set aside. A value that is no property list (a text that is not UTF-8
// among them), or would make the file larger than 1 MiB, is refused. Each of these, and
// every change that could not be saved, is one line in the log. Installed as the
// user-defaults store while it lives.

#include <string>

#include "platform/UserDefaults.h"

namespace platform::common {

class FileUserDefaults final : public UserDefaultsService {
 public:
  // The settings file's name in its folder.
  static constexpr const char* kFileName = "settings.json";
  // The most it reads or writes: a thousand times what the application's settings take.
  static constexpr std::size_t kMostFileBytes = 1 << 20;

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
  // Moves the file found at start aside; `because` says what is wrong with it, for the log.
  void setAside(const char* because);
  // Writes `values`, or logs why it could not; false, with nothing written or logged, when
  // the file would be larger than it may be.
  bool save(const Dictionary& values);

  std::string path_;
  std::string setAside_;
  // Why changes are not saved: the file found at start must stay as it is. Empty while they are.
  std::string notSaving_;
  Ref<Dictionary> values_ = Dictionary::create();
  Ref<Dictionary> registered_ = Dictionary::create();
  Installed<UserDefaultsService> installation_{*this};
};

}  // namespace platform::common
