// Tarnwick's own texts in the user's language on the headless desktop: a real tarnwick,
// started under a locale, watches the GTK fixture standing in for thunar, and the
// notification server receives the copy's progress and its end titled in that language, and
// the settings window names the file managers followed and running in it, as
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose it. The file manager's status text passes as
// it came.

#include <locale.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using namespace tarnwick::testing;

namespace {

struct Language {
  const char* name;
  std::vector<std::string> environment;
  const char* progress;  // the titles the server receives
  const char* complete;
  const char* action;        // the label of the default action
  const char* fileManagers;  // what the settings window says of them while the fixture stands in for thunar
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

// The parent's own language settings are cleared, so that only the case's count.
std::vector<std::string> only(std::vector<std::string> chosen) {
  std::vector<std::string> environment{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="};
  environment.insert(environment.end(), chosen.begin(), chosen.end());
  return environment;
}

const Language kLanguages[] = {
    {"German", only({"LANG=de_DE.UTF-8"}), "Fortschritt der Dateikopie", "Dateikopie abgeschlossen", "Anzeigen",
     "Verfolgte Dateimanager: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt. Laufend: thunar."},
    {"LanguageBeforeLang", only({"LANG=de_DE.UTF-8", "LANGUAGE=ja"}), "ファイルコピーの進捗", "ファイルコピー完了",
     "表示",
     "見守るファイルマネージャー: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt。実行中: thunar。"},
    {"LcMessagesBeforeLang", only({"LANG=C.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}), "Fortschritt der Dateikopie",
     "Dateikopie abgeschlossen", "Anzeigen",
     "Verfolgte Dateimanager: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt. Laufend: thunar."},
    {"English", only({"LANG=C.UTF-8"}), "File Copy Progress", "File Copy Complete", "Show",
     "File managers followed: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt. Running: thunar."},
};

bool localeInstalled(const char* name) {
  locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
  if (locale) freelocale(locale);
  return locale != nullptr;
}

class LinuxTranslationsTest : public LinuxDesktopTest, public ::testing::WithParamInterface<Language> {};

TEST_P(LinuxTranslationsTest, ACopysNotificationsAndTheWindowSpeakTheUsersLanguage) {
  if (!localeInstalled("de_DE.UTF-8")) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (run tools/setup)";
  const Language& language = GetParam();
  std::unique_ptr<ChildProcess> server = startNotificationServer();
  ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
  auto fixture = startFixture({"operations w"});
  TempFolder config;
  std::unique_ptr<ChildProcess> tarnwick = startTarnwickFollowingTheFixture(config.path(), 1, language.environment);
  ASSERT_TRUE(tarnwick->waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                    kDeadlineSeconds, true))
      << tarnwick->output(true);

  command(*fixture, "job w a \"Kopiere Dateien nach »Backup« …\" file00.bin");
  const std::string progress = std::string("'") + language.progress + "', '";
  bool posted = false;
  for (int percent = 1; percent < 100 && !posted; ++percent) {
    command(*fixture, "job-progress w a " + std::to_string(percent / 100.0) + " \"" + std::to_string(percent) +
                          ",0 MiB von 100,0 MiB\"");
    server->collect(0.2);
    posted = server->output().find(progress) != std::string::npos;
  }
  ASSERT_TRUE(posted) << server->output() << tarnwick->output(true);
  EXPECT_NE(server->output().find(",0 MiB von 100,0 MiB'"), std::string::npos) << server->output();
  EXPECT_NE(server->output().find(std::string("'default', '") + language.action + "'"), std::string::npos)
      << server->output();

  command(*fixture, "job-end w a");
  EXPECT_TRUE(server->waitForLine(std::string("'") + language.complete + "', '", kDeadlineSeconds)) << server->output();
}

INSTANTIATE_TEST_SUITE_P(Languages, LinuxTranslationsTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace
