#include "platform/common/FileUserDefaults.h"

#include "platform/Log.h"
#include "platform/base/RegularFile.h"
#include "platform/base/Utf8.h"
#include "platform/base/SettingsFile.h"
#include "platform/common/SettingsFolder.h"

namespace platform::common {

FileUserDefaults::FileUserDefaults(std::string folder) : path_(std::move(folder) + "/" + kFileName) { load(); }

void FileUserDefaults::load() {
  std::string contents, reason;
  switch (readRegularFile(path_, kMostFileBytes, contents, reason)) {
    case FileRead::Missing:
      return;
    case FileRead::Failed:
      // Nothing says the file is bad, only that it could not be read now: it may well hold the
      // user's settings, so it must outlast this session as it is.
      NSLog("Settings could not be read from %s: %s; using the defaults and leaving the file as it is",
            {path_, reason});
      notSaving_ = "it could not be read at launch, so it is left as it is";
      return;
    case FileRead::TooLarge:
      // No settings the store writes come near it: it is kept whole, but not read.
      setAside("larger than 1 MiB");
      return;
    case FileRead::Read:
      break;
  }
  std::size_t leftOut = 0;
  if (Ref<Dictionary> settings = parseSettingsFile(contents, &leftOut)) {
    values_ = std::move(settings);
    if (leftOut)
      NSLog("Settings file %s: %zu settings whose names or values are not UTF-8 text were left out", {path_, leftOut});
    return;
  }
  setAside("damaged");
}

void FileUserDefaults::setAside(const char* because) {
  std::string reason;
  setAside_ = setFileAside(path_, reason);
  if (!setAside_.empty()) {
    NSLog("Settings file %s was %s and has been moved to %s; using the defaults", {path_, because, setAside_});
    return;
  }
  NSLog("Settings file %s is %s and could not be moved aside: %s; using the defaults", {path_, because, reason});
  notSaving_ = "the file there could not be moved aside";
}

bool FileUserDefaults::save(const Dictionary& values) {
  std::string text = settingsFileText(values);
  // A file the store would not read back at the next launch is never written.
  if (text.size() > kMostFileBytes) return false;
  std::string reason = notSaving_;
  if (!reason.empty() || !replaceFileAtomically(path_, text, Links::WriteThrough, reason))
    NSLog("Settings could not be saved to %s: %s", {path_, reason});
  // Saved or not, the change holds for this session.
  return true;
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
  if (!value && !values_->get(key.text())) return;
  Ref<Object> copy = copyPropertyList(value);
  if ((value && !copy) || !isUtf8(key.text())) {
    NSLog(
        "Settings: a value was refused, as the settings file holds only UTF-8 texts, finite numbers, booleans and "
        "lists and dictionaries of those");
    return;
  }
  // The settings as they would be, so that a refused change leaves them as they are.
  Ref<Dictionary> changed = Dictionary::create(values_->count() + 1);
  for (const auto& [name, item] : values_->entries()) changed->set(name, item);
  if (copy)
    changed->set(key.text(), std::move(copy));
  else
    changed->remove(key.text());
  if (!save(*changed)) {
    NSLog("Settings: a value for %s was refused, as the settings file would be larger than 1 MiB", {key.text()});
    return;
  }
  values_ = std::move(changed);
}

}  // namespace platform::common
