// Profiles as files: what each key says, what is refused and where ("FILE:LINE: what is
// wrong"), a user's file replacing an installed one of its name, and the others loading
// when one is refused.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/CopyWindowProfile.h"
#include "app/CopyWindowProfileFile.h"
#include "platform/sim/SimLog.h"
#include "tools/TempFolder.h"

using Strings = std::vector<std::string>;

namespace {

// The folder test below makes its variants by replacing pieces of this text, so the application
// list and the title must stay spelt exactly as they are searched for there.
constexpr const char* kPlain = R"({
  "applications": ["mine", "Mine"],
  "icon": "/usr/share/applications/mine.desktop",
  "domains": ["mine"],
  "titles": ["Copying Files"],
  "layout": "progress-bars-and-text-after",
  "ending": "window-goes"
})";

TEST(ProfileFile, SaysEveryFieldByName) {
  // Filled in only on a refusal, it is streamed into the first assertion so that a failed parse
  // says why.
  std::string problem;
  std::optional<CopyWindowProfile> profile = parseCopyWindowProfile(R"json({
    "order": 7, "applications": ["dolphin"], "icon": "/usr/share/applications/org.kde.dolphin.desktop",
    "domains": ["kio5"], "titles": ["Copying"], "titleFormats": ["%s", "%s (%s)"], "namedLater": true,
    "role": "AXGroup", "guard": "close-button-disabled", "layout": "operations-popover",
    "statusAttribute": "AXTitle", "readsHeading": true, "scale": "unit-interval", "ending": "toast",
    "stoppedStatusTexts": ["Canceled"], "errorTexts": ["Could not read %s"], "inlineErrors": true,
    "finishedAtFullBar": true, "windowsAreChildren": true, "polled": true, "titleFromSetting": false,
    "indicatorTitle": "Indicator", "popoverTitle": "Popover", "toastTitle": "Toast", "toastAreaPath": [0, 2]
  })json",
                                                                    "dolphin.json", problem);
  // An assertion rather than an expectation, because every line below dereferences the optional.
  ASSERT_TRUE(profile) << problem;
  EXPECT_EQ(profile->order, 7);
  EXPECT_EQ(profile->identifier, "dolphin");
  // Each format takes the title at its first %s and keeps any later one: "Copying" through "%s"
  // gives "Copying", and through "%s (%s)" gives "Copying (%s)". One title and two formats
  // therefore make two entries, in the order of the formats.
  EXPECT_EQ(profile->titles, (Strings{"Copying", "Copying (%s)"}));
  EXPECT_EQ(profile->role, "AXGroup");
  EXPECT_EQ(profile->guard, CopyWindowGuard::CloseButtonDisabled);
  EXPECT_EQ(profile->layout, CopyWindowLayout::OperationsPopover);
  EXPECT_EQ(profile->statusAttribute, "AXTitle");
  EXPECT_EQ(profile->scale, ProgressScale::UnitInterval);
  EXPECT_EQ(profile->ending, CopyEnding::Toast);
  EXPECT_EQ(profile->stoppedStatusTexts, Strings{"Canceled"});
  EXPECT_EQ(profile->errorTexts, Strings{"Could not read %s"});
  // The six flags are joined, so a single false one fails the whole expectation without saying
  // which it was.
  EXPECT_TRUE(profile->namedLater && profile->readsHeading && profile->inlineErrors && profile->finishedAtFullBar &&
              profile->windowsAreChildren && profile->polled);
  EXPECT_EQ(profile->toastAreaPath, (std::vector<std::size_t>{0, 2}));
  // Joining the three titles checks them at once, and two of them swapped would change the result.
  EXPECT_EQ(profile->indicatorTitle + profile->popoverTitle + profile->toastTitle, "IndicatorPopoverToast");
}

TEST(ProfileFile, RefusesWhatIsWrongWithItsLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\n  \"applications\": [\"a\"],\n  \"layout\" \"x\"\n}", "p.json:3: not a JSON object: it cannot be read from here"},
      {"{\n  \"applications\": [\"a\"],\n  \"colour\": 1\n}", "p.json:3: unknown key \"colour\""},
      {"{\n  \"applications\": \"a\"\n}", "p.json:2: \"applications\" is not a list of texts"},
      {"{\n  \"applications\": []\n}", "p.json:2: \"applications\" names no application"},
      {"{\"applications\": [\"a\"],\n \"layout\": \"grid\"}",
       "p.json:2: \"layout\" is none of \"scroll-area-status-line\", \"progress-bars-and-text-after\", "
       "\"operations-popover\""},
      {"{\"applications\": [\"a\"], \"layout\": \"operations-popover\",\n\"polled\": \"yes\"}",
       "p.json:2: \"polled\" is not true or false"},
      {"{\"applications\": [\"a\"],\n\"layout\": \"operations-popover\"\n}",
       "p.json:3: the required key \"ending\" is missing"},
      {"{\"applications\": [\"a\"],\n\"icon\": \"/etc/passwd\"}",
       "p.json:2: \"icon\" is not the absolute path of a desktop entry (\"/usr/share/applications/NAME.desktop\")"},
      {"{\"applications\": [\"a\"],\n\"toastAreaPath\": [0, -1]}",
       "p.json:2: \"toastAreaPath\" is not a list of child indices (whole numbers from 0)"},
      {"{\"applications\": [\"a\"], \"layout\": \"operations-popover\", \"ending\": \"toast\",\n"
       "\"titleFormats\": [\"%d%%\"]}",
       "p.json:2: \"titleFormats\" holds a format without \"%s\""},
      {"[]", "p.json:1: not a JSON object: it cannot be read from here"},
  };
  for (const auto& [text, expected] : cases) {
    // A new string for each case, so that a message left by one case cannot satisfy the next.
    std::string problem;
    EXPECT_FALSE(parseCopyWindowProfile(text, "p.json", problem)) << text;
    EXPECT_EQ(problem, expected) << text;
  }
}

// The stream is a temporary: it is closed at the end of the statement, so the text is on disk
// before any loading starts.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Changes the first occurrence only, in a copy of the text. The piece must occur: when find gives
// npos, replace throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST(ProfileFolders, AUsersFileReplacesTheInstalledOneAndABrokenOneIsToldWithItsLine) {
  TempFolder installed, user;
  platform::sim::SimLog log;
  write(installed.path() + "/mine.json", kPlain);
  write(installed.path() + "/other.json", replaced(kPlain, "\"mine\", \"Mine\"", "\"other\""));
  // The same file name as in the installed folder but another title, which shows in the result
  // which of the two was kept.
  write(user.path() + "/mine.json", replaced(kPlain, "Copying Files", "My Copy"));
  write(user.path() + "/broken.json", "{\n  \"applications\": [\"b\"],\n  \"ending\": 3\n}");
  // Later folders win over earlier ones, so the user's comes second. The last folder does not
  // exist, and the single problem expected below shows that this is not counted as one.
  loadCopyWindowProfiles({installed.path(), user.path(), user.path() + "/none"});
  Strings loaded;
  for (const CopyWindowProfile& profile : copyWindowProfiles())
    loaded.push_back(profile.identifier + (profile.titles.empty() ? "" : ": " + profile.titles.front()));
  // The first entry is there without any file in these folders, and stands bare because it lists
  // no titles. The broken file adds no entry and keeps none of the others out.
  EXPECT_EQ(loaded, (Strings{"com.apple.finder", "mine: My Copy", "other: Copying Files"}));
  const std::string problem = user.path() + "/broken.json:3: \"ending\" is none of \"window-goes\", \"last-status\", "
                                            "\"last-progress\", \"toast\", \"stop-button-disabled\"";
  EXPECT_EQ(copyWindowProfileProblems(), Strings{problem});
  // The log gets the same text as the list of problems, behind a fixed prefix.
  EXPECT_EQ(log.lines(), Strings{"File manager profile refused: " + problem});
}

// The identifiers are compared in order, so a profile added to the folder must also be added here,
// at the place where it loads.
TEST(ProfileFolders, TheSourceTreesProfilesAllLoad) {
  loadCopyWindowProfiles({std::string(TARNWICK_SOURCE_DIR) + "/profiles"});
  Strings loaded;
  for (const CopyWindowProfile& profile : copyWindowProfiles()) loaded.push_back(profile.identifier);
  EXPECT_EQ(loaded, (Strings{"com.apple.finder", "thunar", "nemo", "caja", "dolphin", "nautilus", "pcmanfm", "pcmanfm-qt"}));
  EXPECT_EQ(copyWindowProfileProblems(), Strings{});
}

}  // namespace
