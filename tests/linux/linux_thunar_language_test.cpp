// A real thunar copy in a language none of tarnwick's own catalogues speaks (Polish): thunar
// started under LANG=pl_PL.UTF-8 titles its copy window in Polish, and tarnwick, itself in
// English, knows it from thunar's own installed catalogue and posts its progress and its end.

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "tests/linux/support/FileManagerCopyTest.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

constexpr const char* kLocale = "pl_PL.UTF-8";
// thunar's "File Operation Progress" in its Polish catalogue: what shows the language is spoken.
constexpr const char* kPolishTitle = "Postęp działań na plikach";

// GLib's sizes in Polish ("96,0 MiB"), a narrow no-break space before the unit.
std::string polishSize(int mebibytes) { return std::to_string(mebibytes) + ",0\xE2\x80\xAFMiB"; }

FileManager polishThunar() {
  FileManager polish = fileManagerNamed("thunar");
  polish.command = [](const CopyRequest& copy) {
    std::vector<std::string> words = {"env", std::string("LANG=") + kLocale, "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="};
    for (const std::string& word : fileManagerNamed("thunar").command(copy)) words.push_back(word);
    return words;
  };
  polish.copyProgress = [](Element* application) {
    for (const Ref<Element>& child : elementsOf(application, kAXChildrenAttribute))
      if (textOf(child.get(), kAXTitleAttribute) == kPolishTitle) return child;
    return Ref<Element>();
  };
  return polish;
}

bool localeInstalled() {
  FILE* list = popen("locale -a", "r");
  if (!list) return false;
  bool found = false;
  for (char line[256]; std::fgets(line, sizeof line, list);)
    found = found || std::string(line) == "pl_PL.utf8\n" || std::string(line) == "pl_PL.UTF-8\n";
  pclose(list);
  return found;
}

class LinuxThunarLanguageTest : public LinuxFileManagerCopyTest {
 protected:
  void SetUp() override {
    if (!localeInstalled()) GTEST_SKIP() << "the locale " << kLocale << " is not installed (run tools/setup)";
    LinuxFileManagerCopyTest::SetUp();
  }
};

// Each post's body as tarnwick writes it: thunar's heading, then the percentage and thunar's status.
const std::regex kBody(R"(^Kopiowanie plików do „destination”\.\.\.(?:\\n(\d+)%\\n(.+))?$)");

TEST_P(LinuxThunarLanguageTest, ACopyInPolishPostsItsProgressThenCompletes) {
  ASSERT_NO_FATAL_FAILURE(startCopy());
  EXPECT_TRUE(runWatching([&] { return source->copiedFractionIn(destination) == 1.0; }, kCopySeconds))
      << fileManager->log();
  std::vector<Posted> complete = waitForNotification("File Copy Complete");
  ASSERT_EQ(complete.size(), 1u) << notifications->all() << tarnwick->output(true);
  EXPECT_TRUE(std::regex_match(complete.front().description, kBody)) << complete.front().description;
  EXPECT_TRUE(notifications->named("File Copy Stopped").empty()) << notifications->all();
  std::vector<Posted> progress = notifications->named("File Copy Progress");
  ASSERT_GE(progress.size(), 2u) << notifications->all();
  int previous = -1;
  for (const Posted& posted : progress) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(posted.description, match, kBody) && match[1].matched) << posted.description;
    EXPECT_GT(std::stoi(match[1]), previous) << notifications->all();
    previous = std::stoi(match[1]);
    if (source->onSlowFilesystem()) {
      EXPECT_TRUE(std::regex_search(match[2].str(), std::regex(polishSize(source->mebibytes())))) << posted.description;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FileManagers, LinuxThunarLanguageTest, ::testing::Values(polishThunar()),
                         [](const ::testing::TestParamInfo<FileManager>&) { return std::string("thunar"); });

}  // namespace
