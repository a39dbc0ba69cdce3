#pragma once
// A profile's texts in the languages its file manager speaks: its untranslated texts, put
// through a translation, added to the lists that are matched.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CopyWindowProfile.h"

// Every translation of a text (each of a plural's forms); none when it has none.
using Translation = std::function<std::vector<std::string>(const std::string& msgid)>;

// Adds the profile's texts as `translate` gives them to its titles, stopped and error texts.
void addTranslations(CopyWindowProfile& profile, const Translation& translate);

// Adds, once per language, the translations of the profile's texts into the languages the
// process `pid` speaks, from the file manager's own catalogues (platform/MessageCatalogues.h).
void addLanguagesOf(CopyWindowProfile& profile, pid_t pid);
