/*
 * Matches titles and status texts against a profile's lists. A listed text without a percent sign
 * is compared whole; one with it becomes a regular expression. Both kinds are cached under the
 * list's address, so forgetCompiledTexts must run when the lists are replaced.
 */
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
      // Counts the characters taken after the percent sign: 2 for %'d, otherwise 1. "%d%% Copie"
      // becomes "^[0-9][0-9.,' ]*% Copie$".
      std::size_t length = title.compare(i + 1, 2, "'d") == 0 ? 2 : 1;
      char kind = title[i + length];
      if (kind == 'd')
        expression += "[0-9][0-9.,' ]*";
      else if (kind == 'B' || kind == 's' || (kind >= '1' && kind <= '9'))
        expression += ".*";
      else
        expression += "%";
      i += length;
      continue;
    }
    // A percent sign that ends the title also comes here, and stands for itself.
    if (std::strchr("\\.^$|?*+()[]{}", c)) expression += '\\';
    expression += c;
  }
  return expression + "$";
}

struct CompiledTitles {
  std::size_t count = 0;
  std::vector<std::string> plain;
  std::vector<Regex> patterns;
};

std::map<const std::vector<std::string>*, CompiledTitles>& compiledLists() {
  static std::map<const std::vector<std::string>*, CompiledTitles> cache;
  return cache;
}

// Compiled once per list, and again when a language was added to it: titles are looked at for
// every window a file manager opens.
const CompiledTitles& compiled(const std::vector<std::string>& texts) {
  auto [entry, added] = compiledLists().try_emplace(&texts);
  // The count stands for the contents: a list may grow between calls, but must not have texts
  // exchanged without forgetCompiledTexts.
  if (!added && entry->second.count == texts.size()) return entry->second;
  entry->second = {texts.size(), {}, {}};
  for (const std::string& title : texts) {
    if (title.find('%') == std::string::npos)
      entry->second.plain.push_back(title);
    else
      entry->second.patterns.emplace_back(String::create(expressionOf(title)).get());
  }
  return entry->second;
}

bool matchesAny(const std::vector<std::string>& texts, const String* text) {
  if (!text) return false;
  const CompiledTitles& titles = compiled(texts);
  for (const std::string& plain : titles.plain)
    if (text->text() == plain) return true;
  for (const Regex& pattern : titles.patterns)
    if (pattern.matches(text)) return true;
  return false;
}

}  // namespace

// A new list could lie at an old one's address with the same count, and would then be matched by
// the old texts.
void forgetCompiledTexts() { compiledLists().clear(); }

bool isCopyWindowTitle(const CopyWindowProfile& profile, const String* title) {
  // The setting is compared exactly, without placeholders, and while it is unset no title matches.
  // A null title goes on to matchesAny, which refuses it.
  if (title && profile.titleFromSetting) return copyWindowTitle && copyWindowTitle->isEqualToString(title);
  return matchesAny(profile.titles, title);
}

bool isStoppedStatusText(const CopyWindowProfile& profile, const String* text) {
  return matchesAny(profile.stoppedStatusTexts, text);
}

bool isErrorText(const CopyWindowProfile& profile, const String* text) { return matchesAny(profile.errorTexts, text); }
