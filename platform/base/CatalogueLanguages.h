#pragma once
// Which catalogues a gettext program reads, from its environment: the LANGUAGE list, unless
// its messages' locale (LC_ALL, else LC_MESSAGES, else LANG) is "C" or "POSIX" or none, in
// which case it speaks only its untranslated texts; without LANGUAGE, that locale. Each name
// "ll_CC.charset@modifier" is followed by "ll_CC@modifier", "ll_CC", "ll@modifier" and "ll".

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The catalogue languages, most wanted first, none twice; `variable` gives a variable's
// value, empty when unset. A name that could not be a folder's ("..", "a/b") is left out.
std::vector<std::string> catalogueLanguages(const std::function<std::string(const char* name)>& variable);

// The value of `name` in a NUL-separated environment block (/proc/PID/environ); empty when unset.
std::string environmentValue(const std::string& block, const char* name);

}  // namespace platform
