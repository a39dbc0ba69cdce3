// Another process's gettext catalogues: its languages read from its own environment, and the
// translations of a text read from the catalogue of its domain in each, once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/LinuxCatalogues.h"
#include "tests/linux/support/ChildProcess.h"
#include "tools/TempFolder.h"

using Strings = std::vector<std::string>;
using tarnwick::testing::ChildProcess;

namespace {

TEST(LinuxCatalogues, AProcessSpeaksTheLanguagesOfItsOwnEnvironment) {
  TempFolder locale;
  std::filesystem::create_directories(locale.path() + "/pl/LC_MESSAGES");
  std::filesystem::copy_file(TARNWICK_SOURCE_DIR "/tests/data/catalogue/sample.mo",
                             locale.path() + "/pl/LC_MESSAGES/sample.mo");
  // Not the test's own language: the process's.
  std::error_code error;
  ChildProcess polish({"/bin/sleep", "30"}, {"LANG=pl_PL.UTF-8", "LANGUAGE=pt_BR:pl", "LC_ALL=", "LC_MESSAGES="});
  // Until it has become sleep, its environment is still the test's.
  for (int i = 0; i < 500 && std::filesystem::read_symlink("/proc/" + std::to_string(polish.pid()) + "/exe", error) !=
                                 std::filesystem::canonical("/bin/sleep");
       ++i)
    usleep(10000);
  platform::lnx::LinuxCatalogues catalogues(locale.path());
  const Strings languages = catalogues.languagesOf(polish.pid());
  EXPECT_EQ(languages, (Strings{"pt_BR", "pt", "pl"}));
  Strings found;
  for (const std::string& language : languages)
    for (const std::string& translation : catalogues.translations("sample", language, "File Operation Progress"))
      found.push_back(language + ": " + translation);
  EXPECT_EQ(found, Strings{"pl: Postęp operacji na plikach"});
  // Read once: the catalogue gone, its translations stay.
  std::filesystem::remove(locale.path() + "/pl/LC_MESSAGES/sample.mo");
  EXPECT_EQ(catalogues.translations("sample", "pl", "Copying"), Strings{"Kopiowanie"});
  // A domain or a language that would reach another folder is no catalogue.
  EXPECT_EQ(catalogues.translations("../pl/LC_MESSAGES/sample", "pl", "Copying"), Strings{});
  EXPECT_EQ(catalogues.translations("sample", "..", "Copying"), Strings{});
  polish.kill();
}

}  // namespace
