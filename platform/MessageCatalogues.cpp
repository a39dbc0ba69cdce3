#include "platform/MessageCatalogues.h"

namespace platform {

namespace {
MessageCatalogueService* service() { return installed<MessageCatalogueService>(); }
}  // namespace

std::vector<std::string> languagesOfProcess(pid_t pid) {
  return service() ? service()->languagesOf(pid) : std::vector<std::string>{};
}

std::vector<std::string> translationsOf(const std::string& domain, const std::string& language,
                                        const std::string& msgid) {
  return service() ? service()->translations(domain, language, msgid) : std::vector<std::string>{};
}

}  // namespace platform
