#include "platform/common/FileUserDefaults.h"

#include "platform/common/SettingsFile.h"
#include "platform/common/SettingsFolder.h"

namespace platform::common {

FileUserDefaults::FileUserDefaults(std::string folder) : path_(std::move(folder) + "/settings.json") { load(); }

void FileUserDefaults::load() {
  std::string contents;
  FileRead read = readWholeFile(path_, contents);
  if (read == FileRead::Missing) return;
  if (read == FileRead::Read) {
    if (Ref<Dictionary> settings = parseSettingsFile(contents)) {
      values_ = std::move(settings);
      return;
    }
  }
  setAside_ = setFileAside(path_);
  persisting_ = !setAside_.empty();
}

void FileUserDefaults::save() {
  // A failed write leaves the old file whole; the change still holds for this session.
  if (persisting_) replaceFileAtomically(path_, settingsFileText(*values_));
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
