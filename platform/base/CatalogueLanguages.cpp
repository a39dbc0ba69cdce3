/*
 * Works out which translations a program would look for, from variables supplied by a callback.
 * environmentValue can serve as that callback's source, picking one variable out of a raw
 * environment block.
 */
#include "platform/base/CatalogueLanguages.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

bool isFolderName(const std::string& name) {
  return !name.empty() && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("_.@-", c);
         });
}

// Adds nothing for a refused name, not even its shorter forms. "sr_RS.UTF-8@latin" splits into
// modifier "@latin", base "sr_RS" and language "sr", and adds "sr_RS@latin", "sr_RS", "sr@latin"
// and "sr".
void addWithFallbacks(std::vector<std::string>& languages, const std::string& name) {
  if (!isFolderName(name)) return;
  const std::size_t at = name.find('@');
  const std::string modifier = at == std::string::npos ? "" : name.substr(at);
  // npos is the largest size, so the minimum is whichever mark comes first, or the whole name when
  // it has neither.
  const std::string base = name.substr(0, std::min(name.find('.'), at));
  const std::string language = base.substr(0, base.find('_'));
  for (const std::string& candidate : {base + modifier, base, language + modifier, language})
    if (std::find(languages.begin(), languages.end(), candidate) == languages.end()) languages.push_back(candidate);
}

}  // namespace

std::vector<std::string> catalogueLanguages(const std::function<std::string(const char* name)>& variable) {
  std::string locale = variable("LC_ALL");
  if (locale.empty()) locale = variable("LC_MESSAGES");
  if (locale.empty()) locale = variable("LANG");
  std::vector<std::string> languages;
  // Tested before LANGUAGE is read: LANG=C with LANGUAGE=fr still gives an empty list.
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return languages;
  std::string list = variable("LANGUAGE");
  if (list.empty()) list = locale;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = std::min(list.find(':', start), list.size());
    addWithFallbacks(languages, list.substr(start, end - start));
    start = end + 1;
  }
  return languages;
}

std::string environmentValue(const std::string& block, const char* name) {
  // The "=" keeps a search for LANG from matching the entry LANGUAGE=fr.
  const std::string prefix = std::string(name) + "=";
  for (std::size_t start = 0; start < block.size();) {
    std::size_t end = std::min(block.find('\0', start), block.size());
    std::string_view entry(block.data() + start, end - start);
    if (entry.starts_with(prefix)) return std::string(entry.substr(prefix.size()));
    start = end + 1;
  }
  return "";
}

}  // namespace platform
