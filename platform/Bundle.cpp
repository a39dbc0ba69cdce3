#include "platform/Bundle.h"

#include <optional>

#include "platform/base/RegularFile.h"
#include "platform/base/ReleaseScope.h"
#include "platform/base/StringsTable.h"

namespace platform {

namespace {

BundleService* service() { return installed<BundleService>(); }

std::optional<StringsTable> readTable(const std::string& path) {
  std::string contents, reason;
  if (readRegularFile(path, kMostResourceBytes, contents, reason) != FileRead::Read) return std::nullopt;
  return parseStringsTable(contents);
}

// "fr-CA" (or "fr_CA") is tried as itself, then as "fr".
std::vector<std::string> candidates(const std::vector<std::string>& languages) {
  std::vector<std::string> tried;
  for (const std::string& language : languages) {
    tried.push_back(language);
    // Cuts at the first separator only: "zh-Hant-TW" is tried whole and then as "zh", not as
    // "zh-Hant". The list {"fr-CA", "de"} becomes fr-CA, fr, de.
    std::size_t region = language.find_first_of("-_");
    if (region != std::string::npos && region > 0) tried.push_back(language.substr(0, region));
  }
  return tried;
}

std::optional<StringsTable> preferredTable(const std::string& tableName) {
  // Needs an installed service; the caller tests for one first.
  std::string resources = service()->resourcesPath();
  for (const std::string& language : candidates(service()->preferredLanguages())) {
    // A language name is one path component, never a way out of the resources folder.
    if (language.empty() || language.find('/') != std::string::npos || language.starts_with(".")) continue;
    if (auto table = readTable(resources + "/" + language + ".lproj/" + tableName + ".strings")) return table;
  }
  return std::nullopt;
}

}  // namespace

String* mainBundlePath() { return service() ? autorelease(service()->bundlePath()) : nullptr; }

String* localizedStringForKey_value_table(const String* key, const String* value, const String* table) {
  if (!key) return autorelease(String::create(""));
  std::optional<StringsTable> texts;
  if (service()) texts = preferredTable(table && table->length() ? table->text() : "Localizable");
  if (texts) {
    auto found = texts->find(key->text());
    if (found != texts->end()) return autorelease(String::create(found->second));
  }
  const String* fallback = value && value->length() ? value : key;
  // Gives back the caller's own object with one more reference, not a copy; the cast is there
  // because Ref<String> holds a non-const String.
  return autorelease(Ref<String>::retain(const_cast<String*>(fallback)));
}

}  // namespace platform
