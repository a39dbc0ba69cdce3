#pragma once
// The simulated desktop's message catalogues: the translations and the processes' languages a
// test declares, nothing else. Installed as the catalogue service while it lives.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/MessageCatalogues.h"

namespace platform::sim {

class SimCatalogues final : public MessageCatalogueService {
 public:
  SimCatalogues() = default;
  SimCatalogues(const SimCatalogues&) = delete;
  SimCatalogues& operator=(const SimCatalogues&) = delete;

  // Every process speaks `languages`, unless it has its own.
  void setLanguages(std::vector<std::string> languages) { languages_ = std::move(languages); }
  void setLanguagesOf(pid_t pid, std::vector<std::string> languages) { byProcess_[pid] = std::move(languages); }
  void add(const std::string& domain, const std::string& language, const std::string& msgid,
           std::vector<std::string> translations) {
    translations_[{domain, language, msgid}] = std::move(translations);
  }

  std::vector<std::string> languagesOf(pid_t pid) override {
    auto own = byProcess_.find(pid);
    return own == byProcess_.end() ? languages_ : own->second;
  }
  std::vector<std::string> translations(const std::string& domain, const std::string& language,
                                        const std::string& msgid) override {
    auto found = translations_.find({domain, language, msgid});
    return found == translations_.end() ? std::vector<std::string>{} : found->second;
  }

 private:
  std::vector<std::string> languages_;
  std::map<pid_t, std::vector<std::string>> byProcess_;
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>> translations_;
  Installed<MessageCatalogueService> installation_{*this};
};

}  // namespace platform::sim
