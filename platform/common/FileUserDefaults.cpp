#include "platform/common/FileUserDefaults.h"

#include "platform/Log.h"
#include "platform/common/SettingsFile.h"
#include "platform/common/SettingsFolder.h"

namespace platform::common {

FileUserDefaults::FileUserDefaults(std::string folder) : path_(std::move(folder) + "/" + kFileName) { load(); }

void FileUserDefaults::load() {
  std::string contents, reason;
  switch (readRegularFile(path_, contents, reason)) {
    case FileRead::Missing:
      return;
    case FileRead::Failed:
      // Nothing says the file is bad, only that it could not be read now: it may well hold the
      // user's settings, so it must outlast this session as it is.
      NSLog("Settings could not be read from %s: %s; using the defaults and leaving the file as it is",
            {path_, reason});
      notSaving_ = "it could not be read at launch, so it is left as it is";
      return;
    case FileRead::Read:
      break;
  }
  if (Ref<Dictionary> settings = parseSettingsFile(contents)) {
    values_ = std::move(settings);
    return;
  }
  setAside_ = setFileAside(path_, reason);
  if (!setAside_.empty()) {
    NSLog("Settings file %s was damaged and has been moved to %s; using the defaults", {path_, setAside_});
    return;
  }
  NSLog("Settings file %s is damaged and could not be moved aside: %s; using the defaults", {path_, reason});
  notSaving_ = "the damaged file there could not be moved aside";
}

void FileUserDefaults::save() {
  std::string reason = notSaving_;
  if (reason.empty() && replaceFileAtomically(path_, settingsFileText(*values_), reason)) return;
  // The change still holds for this session.
  NSLog("Settings could not be saved to %s: %s", {path_, reason});
}

void FileUserDefaults::registerDefaults(const Dictionary& defaults) {
  for (const auto& [key, value] : defaults.entries())
    if (Ref<Object> copy = copyPropertyList(value.get())) registered_->set(key, std::move(copy));
}

Ref<Object> FileUserDefaults::objectForKey(const String& key) {
  Object* value = values_->get(key.text());
  // A copy, so that a caller changing a collection it read does not change the store.
  return copyPropertyList(value ? value : registered_->get(key.text()));
}

void FileUserDefaults::setObject_forKey(const Object* value, const String& key) {
  if (!value) {
    if (!values_->get(key.text())) return;
    Ref<Dictionary> remaining = Dictionary::create(values_->count());
    for (const auto& [name, item] : values_->entries())
      if (name != key.text()) remaining->set(name, item);
    values_ = std::move(remaining);
  } else {
    Ref<Object> copy = copyPropertyList(value);
    if (!copy) return;
    values_->set(key.text(), std::move(copy));
  }
  save();
}

}  // namespace platform::common
