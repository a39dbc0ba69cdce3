// A gettext catalogue read from its bytes: every text by its msgid, a plural's every form by
// either of its msgids, a text of a context; a file cut short or not one is refused whole.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/CatalogueLanguages.h"
#include "platform/base/MessageCatalogue.h"

using platform::MessageCatalogue;
using Strings = std::vector<std::string>;

namespace {

std::string sampleBytes() {
  std::ifstream file(std::string(TARNWICK_TEST_DATA) + "/catalogue/sample.mo", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(MessageCatalogue, GivesEachTextItsTranslations) {
  std::optional<MessageCatalogue> catalogue = MessageCatalogue::parse(sampleBytes());
  ASSERT_TRUE(catalogue);
  const std::pair<const char*, Strings> cases[] = {
      {"File Operation Progress", {"Postęp operacji na plikach"}},
      {"Copying %'d file to “%s”",
       {"Kopiowanie %'d pliku do „%s”", "Kopiowanie %'d plików do „%s”", "Kopiowanie %'d plików do „%s” (5+)"}},
      {"Copying %'d files to “%s”",
       {"Kopiowanie %'d pliku do „%s”", "Kopiowanie %'d plików do „%s”", "Kopiowanie %'d plików do „%s” (5+)"}},
      {"Copying file %'d of %'d to \"%B\"",
       {"Kopiowanie pliku %'d z %'d do „%B”", "Kopiowanie pliku %'d z %'d do „%B” (2-4)",
        "Kopiowanie pliku %'d z %'d do „%B” (5+)"}},
      {"Copying", {"Kopiowanie"}},
      {"Untranslated", {}},
      {"", {}},
      {"Not there", {}},
  };
  for (const auto& [msgid, translations] : cases) EXPECT_EQ(catalogue->translations(msgid), translations) << msgid;
}

TEST(MessageCatalogue, RefusesWhatIsNotOneWhole) {
  const std::string bytes = sampleBytes();
  // Cut anywhere before its last string's end, it does not hold together.
  for (std::size_t length = 0; length + 1 < bytes.size(); ++length)
    EXPECT_FALSE(MessageCatalogue::parse(std::string_view(bytes).substr(0, length))) << length;
  std::string wrongMagic = bytes;
  wrongMagic[0] = 'x';
  EXPECT_FALSE(MessageCatalogue::parse(wrongMagic));
  std::string hugeCount = bytes;
  hugeCount.replace(8, 4, "\xff\xff\xff\x7f", 4);
  EXPECT_FALSE(MessageCatalogue::parse(hugeCount));
}

struct LanguagesCase {
  std::vector<std::pair<const char*, const char*>> environment;
  Strings languages;
};

TEST(CatalogueLanguages, FollowGettextsOrder) {
  const LanguagesCase cases[] = {
      {{{"LANG", "pl_PL.UTF-8"}}, {"pl_PL", "pl"}},
      {{{"LANG", "sr_RS.UTF-8@latin"}}, {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR", "fr"}},
      {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"ja_JP", "ja"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:pt:en"}}, {"pt_BR", "pt", "en"}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {}},
      {{{"LANGUAGE", "de"}}, {}},
      {{{"LANG", "POSIX"}}, {}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "../../etc:nl"}}, {"nl"}},
      {{}, {}},
  };
  for (const LanguagesCase& test : cases) {
    std::string block;
    for (const auto& [name, value] : test.environment) block += std::string(name) + "=" + value + '\0';
    block += "OTHER=1";
    EXPECT_EQ(platform::catalogueLanguages([&](const char* name) { return platform::environmentValue(block, name); }),
              test.languages)
        << block;
  }
}

}  // namespace
