/*
 * Widens a profile's match lists in place with translations of its untranslated texts, leaving out
 * duplicates. For each new language of a process, addLanguagesOf hands addTranslations a lookup in
 * the profile's domains, and addTranslations fills the lists from it.
 */
#include "app/CopyWindowProfileLanguages.h"

#include <algorithm>

#include "platform/MessageCatalogues.h"

namespace {

void addOnce(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

void addEach(std::vector<std::string>& list, const std::vector<std::string>& msgids, const Translation& translate) {
  for (const std::string& msgid : msgids)
    for (std::string& translated : translate(msgid)) addOnce(list, std::move(translated));
}

}  // namespace

void addTranslations(CopyWindowProfile& profile, const Translation& translate) {
  for (const std::string& format : profile.untranslated.titleFormats) {
    // The translated title replaces the format's first %s: in "%d%% %s" the slot is 5, so "Copie"
    // gives "%d%% Copie", whose other placeholders stay for the matching.
    const std::size_t slot = format.find("%s");
    for (const std::string& title : profile.untranslated.titles)
      for (const std::string& translated : translate(title))
        addOnce(profile.titles, format.substr(0, slot) + translated + format.substr(slot + 2));
  }
  addEach(profile.stoppedStatusTexts, profile.untranslated.stoppedStatusTexts, translate);
  addEach(profile.errorTexts, profile.untranslated.errorTexts, translate);
}

void addLanguagesOf(CopyWindowProfile& profile, pid_t pid) {
  if (profile.domains.empty()) return;
  for (const std::string& language : platform::languagesOfProcess(pid)) {
    // A language is handled once per profile, so a second process speaking it adds nothing.
    if (std::find(profile.languages.begin(), profile.languages.end(), language) != profile.languages.end()) continue;
    profile.languages.push_back(language);
    addTranslations(profile, [&](const std::string& msgid) {
      for (const std::string& domain : profile.domains) {
        // The first domain with a translation wins; later ones are not asked.
        std::vector<std::string> found = platform::translationsOf(domain, language, msgid);
        if (!found.empty()) return found;
      }
      return std::vector<std::string>{};
    });
  }
}
