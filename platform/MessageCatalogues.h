#pragma once
// Another program's message catalogues (gettext): the languages a running process speaks and
// the translations of its texts. A backend implements `MessageCatalogueService` and installs
// it; without one, every process speaks only its untranslated texts.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/Service.h"

namespace platform {

class MessageCatalogueService {
 public:
  virtual ~MessageCatalogueService() = default;
  // The languages the process speaks, most wanted first, each followed by what it falls back
  // to ("pl_PL", "pl"); empty when it speaks only its untranslated texts.
  virtual std::vector<std::string> languagesOf(pid_t pid) = 0;
  // Every translation of `msgid` (each form of a plural) in `domain`'s catalogue for
  // `language`; empty when there is none.
  virtual std::vector<std::string> translations(const std::string& domain, const std::string& language,
                                                const std::string& msgid) = 0;
};

std::vector<std::string> languagesOfProcess(pid_t pid);
std::vector<std::string> translationsOf(const std::string& domain, const std::string& language,
                                        const std::string& msgid);

}  // namespace platform
