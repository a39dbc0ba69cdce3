// The login item as an XDG autostart entry: the application's switch writes, finds and
// removes "tarnwick.desktop", whose Exec starts the program whatever its path holds; the
// folder's other entries are never touched; an unwritable folder is a failed result; an entry
// rewritten by someone else is a new entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Vell_NSApplication.h"
#include "platform/LoginItems.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxBundle.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxLoginItems.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

// No slash at the end: the expected target URLs add the one that marks a directory.
constexpr const char* kResources = TARNWICK_SOURCE_DIR "/resources";
constexpr const char* kOtherEntry = "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";

// A file that cannot be opened reads as empty text, so a missing entry shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Tests put entries in the autostart folder before the service has made it, hence the folders
// first.
void writeFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << contents;
}

// The entry's value for `key` as a reader of desktop entries sees it; empty when none.
std::string entryValue(const std::string& path, const char* key) {
  lnx::KeyFileHandle entry = lnx::loadDesktopEntry(path);
  // GLib returns a newly allocated string, which the handle frees. It has already undone the
  // file's own escapes, so "\\" in the file arrives here as a single backslash.
  lnx::CharsHandle value(entry ? g_key_file_get_string(entry.get(), lnx::kDesktopEntryGroup, key, nullptr) : nullptr);
  return value ? value.get() : "";
}

// The program an Exec value starts, as a shell-like reader of Exec values splits it.
std::string programOf(const std::string& exec) {
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) return "(not an Exec value)";
  // Copied before the vector is freed. A successful parse yields at least one argument, so the
  // first is there to read.
  std::string program = argv[0];
  g_strfreev(argv);
  return program;
}

// Each test makes its own login items service, because the folder and the program vary. The bundle
// and file services are shared through the fixture and outlive it, being members rather than
// locals.
class LinuxLoginItemsTest : public ::testing::Test {
 protected:
  // Only a path: the fixture does not create the folder, so the first insert has to cope without
  // it.
  std::string autostart() const { return config.path() + "/autostart"; }

  TempFolder config;
  lnx::LinuxBundle bundle{kResources, {"en"}};
  lnx::LinuxFiles files;
  Installed<BundleService> bundleInstalled{bundle};
  Installed<FileService> filesInstalled{files};
  ReleaseScope scope;
};

TEST_F(LinuxLoginItemsTest, TheSwitchWritesFindsAndRemovesTheEntryAndLeavesOthersAlone) {
  lnx::LinuxLoginItems loginItems(autostart(), "/usr/bin/tarnwick");
  Installed<LoginItemsService> installed(loginItems);
  // There from the start, so the "off" answer below also shows that another program's entry is not
  // mistaken for this one.
  writeFile(autostart() + "/other.desktop", kOtherEntry);
  EXPECT_FALSE(Vell_NSApplication::isLaunchAutomaticallyOnLogin());

  Vell_NSApplication::setLaunchAutomaticallyOnLogin(true);
  const std::string entry = loginItems.entryPath();
  EXPECT_EQ(entry, autostart() + "/tarnwick.desktop");
  // Compared whole, so a key added, dropped or reordered by the writer fails here. Exec is the
  // path given to the constructor, while the target is the installed bundle's folder.
  EXPECT_EQ(readFile(entry),
            "[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=/usr/bin/tarnwick\nX-Tarnwick-Target=file://" +
                std::string(kResources) + "/\n");
  EXPECT_TRUE(Vell_NSApplication::isLaunchAutomaticallyOnLogin());
  // On again finds the entry there and writes nothing.
  auto written = std::filesystem::last_write_time(entry);
  Vell_NSApplication::setLaunchAutomaticallyOnLogin(true);
  EXPECT_EQ(std::filesystem::last_write_time(entry), written);

  Vell_NSApplication::setLaunchAutomaticallyOnLogin(false);
  // Switching off deletes the file; it does not leave an entry marked as hidden.
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(Vell_NSApplication::isLaunchAutomaticallyOnLogin());
  EXPECT_EQ(readFile(autostart() + "/other.desktop"), kOtherEntry);
}

TEST_F(LinuxLoginItemsTest, ExecStartsTheProgramWhateverItsPathHolds) {
  // Two layers of escaping apply. Inside double quotes, a quote, dollar, backtick or backslash
  // gets a backslash before it; then the file format doubles every backslash. So $ becomes \$ and
  // is written \\$, and a single backslash ends up as four. A percent sign is doubled without any
  // quotes, since it would otherwise begin a field code.
  struct Case {
    const char* executable;
    const char* line;  // as written in the file
  } cases[] = {
      {"/usr/bin/tarnwick", "Exec=/usr/bin/tarnwick"},
      {"/opt/My Apps/tarnwick", "Exec=\"/opt/My Apps/tarnwick\""},
      {"/opt/a\"b$c`d\\e/tarnwick", "Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/tarnwick\""},
      {"/opt/100%/tarnwick", "Exec=/opt/100%%/tarnwick"},
  };
  for (const Case& c : cases) {
    // All cases use the same folder and so the same file; each insert has to replace the entry of
    // the case before.
    lnx::LinuxLoginItems loginItems(autostart(), c.executable);
    ASSERT_TRUE(loginItems.insert(0, {"Tarnwick", "file:///", ""})) << c.executable;
    // The newlines on both sides make this match the whole line, so extra text after the value
    // fails.
    EXPECT_NE(readFile(loginItems.entryPath()).find(std::string("\n") + c.line + "\n"), std::string::npos)
        << readFile(loginItems.entryPath());
    // The loop below erases one sign of each pair and goes on searching behind the one it kept, so
    // four signs become two and not one.
    std::string exec = entryValue(loginItems.entryPath(), "Exec");
    // Field codes aside ("%%" is "%"), the value starts the program.
    for (std::size_t at = exec.find("%%"); at != std::string::npos; at = exec.find("%%", at + 1)) exec.erase(at, 1);
    EXPECT_EQ(programOf(exec), c.executable);
  }
}

TEST_F(LinuxLoginItemsTest, AnUnwritableFolderIsAFailedResult) {
  // A plain file where a parent folder is needed makes creating the folder fail for any user,
  // which removing write permission would not do for root.
  writeFile(config.path() + "/not-a-folder", "a file where the folder would be");
  lnx::LinuxLoginItems loginItems(config.path() + "/not-a-folder/autostart", "/usr/bin/tarnwick");
  Installed<LoginItemsService> installed(loginItems);
  Ref<SharedFileList> list = LSSharedFileListCreate(kLSSharedFileListSessionLoginItems);
  ASSERT_TRUE(list);
  // The failure reaches the caller as a null item. The list itself could still be made, since
  // making it does not need the folder.
  EXPECT_FALSE(LSSharedFileListInsertItemURL(list.get(), kLSSharedFileListItemBeforeFirst, str("Tarnwick"), nullptr,
                                             URL::fileURL(kResources, true).get()));
  Vell_NSApplication::setLaunchAutomaticallyOnLogin(true);
  // The switch reports nothing, but the state is read back from what is stored and so stays off.
  EXPECT_FALSE(Vell_NSApplication::isLaunchAutomaticallyOnLogin());
  std::uint32_t seed = 0;
  Ref<Array> snapshot = LSSharedFileListCopySnapshot(list.get(), &seed);
  // The snapshot is an empty array and not null: nothing listed is a valid answer.
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->count(), 0u);
}

TEST_F(LinuxLoginItemsTest, OnlyItsOwnEntryIsListedAndNotWhenSwitchedOff) {
  lnx::LinuxLoginItems loginItems(autostart(), "/usr/bin/tarnwick");
  Installed<LoginItemsService> installed(loginItems);
  writeFile(autostart() + "/other.desktop", kOtherEntry);
  // The result is an optional, so this asks for an empty list; a result without a value would not
  // compare equal.
  EXPECT_EQ(loginItems.entryIdentifiers(), std::vector<std::uint64_t>{});
  // The user switched it off in the desktop's settings.
  writeFile(loginItems.entryPath(),
            "[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=/usr/bin/tarnwick\n"
            "Hidden=true\nX-Tarnwick-Target=file://" +
                std::string(kResources) + "/\n");
  // The file exists under the right name with the right target, and Hidden=true alone keeps it out
  // of the list.
  EXPECT_EQ(loginItems.entryIdentifiers(), std::vector<std::uint64_t>{});
  EXPECT_FALSE(Vell_NSApplication::isLaunchAutomaticallyOnLogin());
  Vell_NSApplication::setLaunchAutomaticallyOnLogin(true);
  EXPECT_TRUE(Vell_NSApplication::isLaunchAutomaticallyOnLogin());
  // Switching on replaces the hidden entry, so no Hidden key is left to keep it off.
  EXPECT_EQ(entryValue(loginItems.entryPath(), "Hidden"), "");
}

TEST_F(LinuxLoginItemsTest, AnEntryRewrittenElsewhereIsANewEntry) {
  // A real folder, because resolving an entry succeeds only while its target exists.
  TempFolder target;
  lnx::LinuxLoginItems loginItems(autostart(), "/usr/bin/tarnwick");
  std::optional<std::uint64_t> mine = loginItems.insert(0, {"Tarnwick", "file://" + target.path() + "/", ""});
  ASSERT_TRUE(mine);
  EXPECT_EQ(loginItems.entryIdentifiers(), std::vector<std::uint64_t>{*mine});
  EXPECT_EQ(loginItems.resolve(*mine, false, false).url, "file://" + target.path() + "/");
  // Taken before the outside edit; the count has to differ afterwards although the service wrote
  // nothing itself.
  const std::uint32_t changes = loginItems.changeCount();

  // The same path with other contents, so the file name alone cannot tell the two entries apart.
  writeFile(loginItems.entryPath(),
            "[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=/elsewhere/tarnwick\n"
            "X-Tarnwick-Target=file:///nonexistent/\n");
  std::optional<std::vector<std::uint64_t>> now = loginItems.entryIdentifiers();
  ASSERT_TRUE(now && now->size() == 1);
  EXPECT_NE(now->front(), *mine);
  EXPECT_NE(loginItems.changeCount(), changes);
  EXPECT_EQ(loginItems.resolve(*mine, false, false).outcome, LoginItemTarget::Outcome::NotFound);
  // The old identifier no longer matches the file, so a caller still holding it cannot delete what
  // someone else wrote there.
  EXPECT_FALSE(loginItems.remove(*mine));
  // Its target is gone, so it resolves to nothing; it can still be removed.
  EXPECT_EQ(loginItems.resolve(now->front(), false, false).outcome, LoginItemTarget::Outcome::NotFound);
  EXPECT_TRUE(loginItems.remove(now->front()));
  EXPECT_FALSE(std::filesystem::exists(loginItems.entryPath()));
}

}  // namespace
