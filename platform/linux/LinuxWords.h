#pragma once
// Tarnwick's own texts as a Linux user reads them: in the words of a Linux desktop (its
// accessibility switch, its settings, a panel icon) and in the user's language, from the
// "tarnwick" gettext catalogue as LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose it. What
// other applications said (status texts, file names, errors) passes unchanged.

#include <string>
#include <string_view>

namespace platform::lnx {

// Marks a text for the catalogue (xgettext --keyword=marked); it is translated where shown.
constexpr const char* marked(const char* text) { return text; }

// The catalogue's domain: <locale folder>/<language>/LC_MESSAGES/tarnwick.mo.
inline constexpr const char* kTextDomain = "tarnwick";

// Takes the user's locale and reads the catalogue from `localeFolder`; without a translation
// for the user's language, texts stay in English.
void useTheDesktopsLanguage(const std::string& localeFolder);
// A text of the Linux backend's own, in the user's language.
std::string translated(const char* text);
// What a Linux user reads for one of the application's texts: the desktop's words for it,
// translated; any other text as it is.
std::string desktopWords(std::string_view text);

}  // namespace platform::lnx
