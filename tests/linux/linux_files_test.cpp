// The bundle, files and log of the Linux backend: the preferred languages from the locale
// variables, the resources folder installed beside the program or in the build tree, and
// files as the file manager shows them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/LinuxBundle.h"
#include "platform/linux/LinuxFiles.h"
#include "tools/TempFolder.h"

using namespace platform;
using platform::lnx::LinuxBundle;
using platform::lnx::LocaleVariables;

namespace {

// The parent folders come first because an output stream does not create them. The stream is a
// temporary that closes at the end of its statement, so the contents are readable as soon as this
// returns.
void writeFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << contents;
}

TEST(LinuxBundleTest, PreferredLanguagesComeFromTheFirstLocaleVariableSet) {
  // Each value is tried in turn: "ja_JP.UTF-8" wins over the two after it. A value becomes a
  // language by dropping what follows "." or "@" and turning "_" into "-". The first field may be
  // a list: "nl:de_AT@euro::it" gives nl, de-AT and it, the empty piece skipped. "C" counts as
  // set, so it hides the "fr_FR" behind it and leaves only "en".
  struct Case {
    LocaleVariables variables;
    std::vector<std::string> languages;
  } cases[] = {
      {{"", "", "", ""}, {"en"}},
      {{"", "", "", "fr_CA.UTF-8"}, {"fr-CA"}},
      {{"", "", "de_DE.UTF-8", "fr_FR.UTF-8"}, {"de-DE"}},
      {{"", "ja_JP.UTF-8", "de_DE", "fr"}, {"ja-JP"}},
      {{"nl:de_AT@euro::it", "fr_FR", "", ""}, {"nl", "de-AT", "it"}},
      {{"", "C", "", "fr_FR"}, {"en"}},
      {{"", "", "", "POSIX"}, {"en"}},
      {{"", "", "", "C.UTF-8"}, {"en"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lnx::preferredLanguages(c.variables), c.languages)
        << c.variables.language << "|" << c.variables.all << "|" << c.variables.messages << "|" << c.variables.lang;
}

TEST(LinuxBundleTest, TextsComeInThePreferredLanguage) {
  LinuxBundle bundle(TARNWICK_SOURCE_DIR "/resources", lnx::preferredLanguages({"", "", "", "de_AT.UTF-8"}));
  // Declared after the bundle, so the service is uninstalled before the bundle it points at is
  // destroyed.
  Installed<BundleService> installed(bundle);
  ReleaseScope scope;
  EXPECT_EQ(localizedStringForKey_value_table(str("Copy"), str(""), nullptr)->text(), "Kopieren");
}

// Members are destroyed in reverse order: the release scope ends first, then the service is
// uninstalled, then its object goes, and the folder last. A new member that uses one of these
// belongs below it.
class LinuxFilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return folder.path() + "/" + name; }

  TempFolder folder;
  lnx::LinuxFiles files;
  Installed<FileService> installed{files};
  ReleaseScope scope;
};

TEST_F(LinuxFilesTest, AFileURLSaysWhetherItIsADirectory) {
  // Writing the file also makes "folder", its parent, which the next check needs as a directory.
  writeFile(path("folder/notes.txt"), "notes");
  // The path passed in has no slash at its end; the one in the URL can only come from looking at
  // the disk.
  EXPECT_EQ(fileURLWithPath(str(path("folder")))->text(), "file://" + path("folder") + "/");
  EXPECT_EQ(fileURLWithPath(str(path("folder/notes.txt")))->text(), "file://" + path("folder/notes.txt"));
  FSRef ref;
  EXPECT_TRUE(CFURLGetFSRef(fileURLWithPath(str(path("folder/notes.txt"))), &ref));
  EXPECT_EQ(ref.path, path("folder/notes.txt"));
  // A URL can be made for a path with nothing there; turning it into a file reference is the step
  // that fails.
  EXPECT_FALSE(CFURLGetFSRef(fileURLWithPath(str(path("missing"))), &ref));
}

TEST_F(LinuxFilesTest, DisplayNamesAreTheFileNameOrADesktopEntrysName) {
  writeFile(path("notes.txt"), "notes");
  writeFile(path("files.desktop"), "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\nExec=files\n");
  writeFile(path("nameless.desktop"), "[Desktop Entry]\nType=Application\nExec=files\n");
  writeFile(path("broken.desktop"), "not a desktop entry\n");
  std::filesystem::create_directories(path("Backup"));
  // Only a readable entry with a Name key shows something else than its file name, and it loses
  // the extension with it. No Name, unreadable text, a folder and a missing file all fall back to
  // the last part of the path.
  struct Case {
    const char* file;
    const char* shown;
  } cases[] = {
      {"notes.txt", "notes.txt"},           {"files.desktop", "Files"}, {"nameless.desktop", "nameless.desktop"},
      {"broken.desktop", "broken.desktop"}, {"Backup", "Backup"},       {"missing.txt", "missing.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(displayNameAtPath(str(path(c.file)))->text(), c.shown) << c.file;
}

TEST_F(LinuxFilesTest, AnExistingFileHasAnIconMadeForIt) {
  writeFile(path("notes.txt"), "notes");
  std::filesystem::create_directories(path("Backup"));
  for (const char* name : {"notes.txt", "Backup"}) {
    FSRef ref{path(name)};
    Ref<IconRef> icon;
    EXPECT_EQ(GetIconRefFromFileInfo(&ref, icon.InitializeInto()), noErr) << name;
    // Stops here when empty, since the next line reads through the icon.
    ASSERT_TRUE(icon) << name;
    EXPECT_EQ(icon->file(), path(name));
  }
  FSRef missing{path("missing.txt")};
  Ref<IconRef> none;
  // The error comes back as the result and the reference stays empty, so a caller can test either.
  EXPECT_EQ(GetIconRefFromFileInfo(&missing, none.InitializeInto()), fnfErr);
  EXPECT_FALSE(none);
}

}  // namespace
