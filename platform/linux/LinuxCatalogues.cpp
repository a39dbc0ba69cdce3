/*
 * Reads gettext catalogues on demand and works out a process's languages from its environment. The
 * first request for a domain and language loads the file, and catalogues_ keeps the outcome, so a
 * catalogue installed or replaced later is not picked up by the same object.
 */
#include "platform/linux/LinuxCatalogues.h"

#include <cstdlib>

#include "platform/Log.h"
#include "platform/base/CatalogueLanguages.h"
#include "platform/base/RegularFile.h"

namespace platform::lnx {

namespace {

// Far above any program's catalogue (kio5's German: 0.2 MB) and its environment.
constexpr std::size_t kMostCatalogueBytes = 16 << 20;
constexpr std::size_t kMostEnvironmentBytes = 1 << 20;

// A domain or a language names one file in one folder: nothing that reaches another.
bool isFileName(const std::string& name) {
  // Refusing a leading dot rules out ".." as well as hidden names: "de" passes, "../de" does not.
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

}  // namespace

std::vector<std::string> LinuxCatalogues::languagesOf(pid_t pid) {
  std::string block, reason;
  if (readRegularFile("/proc/" + std::to_string(pid) + "/environ", kMostEnvironmentBytes, block, reason) ==
      FileRead::Read)
    return catalogueLanguages([&](const char* name) { return environmentValue(block, name); });
  // Any read that did not succeed ends here, such as that of a process already gone. getenv gives
  // null for an unset variable, which std::string cannot be built from.
  return catalogueLanguages([](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  });
}

std::vector<std::string> LinuxCatalogues::translations(const std::string& domain, const std::string& language,
                                                       const std::string& msgid) {
  // A new pair starts as an empty optional, so a refused name, a missing file and a failed parse
  // are each remembered as none, neither retried nor logged again.
  auto [entry, added] = catalogues_.try_emplace({domain, language});
  if (added && isFileName(domain) && isFileName(language)) {
    const std::string path = localeFolder_ + "/" + language + "/LC_MESSAGES/" + domain + ".mo";
    std::string bytes, reason;
    FileRead read = readRegularFile(path, kMostCatalogueBytes, bytes, reason);
    if (read == FileRead::Read) entry->second = MessageCatalogue::parse(bytes);
    if (read == FileRead::Read && !entry->second) NSLog("%s is not a message catalogue", {path});
    if (read == FileRead::TooLarge || read == FileRead::Failed) NSLog("%s: %s", {path, reason});
  }
  return entry->second ? entry->second->translations(msgid) : std::vector<std::string>{};
}

}  // namespace platform::lnx
