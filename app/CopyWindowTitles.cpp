#include "app/CopyWindowTitles.h"

#include <cstring>
#include <map>

#include "app/Globals.h"
#include "platform/base/Regex.h"

using namespace platform;

namespace {

// The expression that matches the title with its placeholders filled in.
std::string expressionOf(const std::string& title) {
  std::string expression = "^";
  for (std::size_t i = 0; i < title.size(); ++i) {
    char c = title[i];
    if (c == '%' && i + 1 < title.size()) {
      std::size_t length = title.compare(i + 1, 2, "'d") == 0 ? 2 : 1;
      char kind = title[i + length];
      if (kind == 'd')
        expression += "[0-9][0-9.,' ]*";
      else if (kind == 'B' || kind == 's')
        expression += ".*";
      else
        expression += "%";
      i += length;
      continue;
    }
    if (std::strchr("\\.^$|?*+()[]{}", c)) expression += '\\';
    expression += c;
  }
  return expression + "$";
}

struct CompiledTitles {
  std::vector<std::string> plain;
  std::vector<Regex> patterns;
};

// Compiled once per profile: titles are looked at for every window a file manager opens.
const CompiledTitles& compiled(const CopyWindowProfile& profile) {
  static std::map<const CopyWindowProfile*, CompiledTitles> cache;
  auto [entry, added] = cache.try_emplace(&profile);
  if (added)
    for (const std::string& title : profile.titles) {
      if (title.find('%') == std::string::npos)
        entry->second.plain.push_back(title);
      else
        entry->second.patterns.emplace_back(String::create(expressionOf(title)).get());
    }
  return entry->second;
}

}  // namespace

bool isCopyWindowTitle(const CopyWindowProfile& profile, const String* title) {
  if (!title) return false;
  if (profile.titleFromSetting) return copyWindowTitle && copyWindowTitle->isEqualToString(title);
  const CompiledTitles& titles = compiled(profile);
  for (const std::string& plain : titles.plain)
    if (title->text() == plain) return true;
  for (const Regex& pattern : titles.patterns)
    if (pattern.matches(title)) return true;
  return false;
}
