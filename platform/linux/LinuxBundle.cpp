/*
 * Turns the locale variables into a list of language tags and hands out the resources folder as
 * the bundle's path.
 */
#include "platform/linux/LinuxBundle.h"

#include <cstdlib>


namespace platform::lnx {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// "fr_CA.UTF-8@euro" -> "fr-CA"; empty for the locales that name no language.
std::string languageOfLocale(std::string_view locale) {
  // find_first_of gives npos when there is neither, and substr then keeps the whole name.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string language(locale);
  for (char& c : language)
    if (c == '_') c = '-';
  return language;
}

}  // namespace

LocaleVariables LocaleVariables::fromEnvironment() {
  return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

std::vector<std::string> preferredLanguages(const LocaleVariables& variables) {
  std::vector<std::string> languages;
  for (const std::string* value : {&variables.language, &variables.all, &variables.messages, &variables.lang}) {
    if (value->empty()) continue;
    std::string_view rest = *value;
    while (!rest.empty()) {
      std::size_t colon = rest.find(':');
      if (std::string language = languageOfLocale(rest.substr(0, colon)); !language.empty())
        languages.push_back(std::move(language));
      // Goes on after the colon: "de:C:fr_CA" gives "de" and "fr-CA", with the middle one skipped.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    // The first variable that is set decides alone, even when it names no language: LC_ALL=C with
    // LANG=fr_FR and no LANGUAGE gives "en".
    break;
  }
  if (languages.empty()) languages.push_back("en");
  return languages;
}

Ref<String> LinuxBundle::bundlePath() { return resourcesPath_.empty() ? nullptr : String::create(resourcesPath_); }

}  // namespace platform::lnx
