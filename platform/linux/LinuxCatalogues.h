#pragma once
// The installed gettext catalogues of the desktop's programs (/usr/share/locale), each read
// once per domain and language, and the languages of a process of the user's own from its
// environment (/proc/PID/environ); of another user's, Tarnwick's own.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/MessageCatalogues.h"
#include "platform/base/MessageCatalogue.h"

namespace platform::lnx {

class LinuxCatalogues final : public MessageCatalogueService {
 public:
  explicit LinuxCatalogues(std::string localeFolder = "/usr/share/locale") : localeFolder_(std::move(localeFolder)) {}

  std::vector<std::string> languagesOf(pid_t pid) override;
  std::vector<std::string> translations(const std::string& domain, const std::string& language,
                                        const std::string& msgid) override;

 private:
  std::string localeFolder_;
  // None where the domain has no catalogue in that language, or an unreadable one.
  std::map<std::pair<std::string, std::string>, std::optional<MessageCatalogue>> catalogues_;
};

}  // namespace platform::lnx
