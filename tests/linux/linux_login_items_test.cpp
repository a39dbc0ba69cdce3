// The login item as an XDG autostart entry: the application's switch writes, finds and
// removes "tarnwick.desktop", whose Exec GLib starts the program with whatever its path
// holds; the folder's other entries are never touched; an unwritable folder is a failed
// result; an entry rewritten by someone else is a new entry. A link there is replaced, never
// written through; a FIFO or another file that is no regular one is never waited on.

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/Vell_NSApplication.h"
#include "platform/LoginItems.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxBundle.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxLoginItems.h"
#include "platform/sim/SimLog.h"
#include "tests/linux/support/ChildProcess.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tools/TempFolder.h"

using namespace platform;
using tarnwick::testing::ChildProcess;
using tarnwick::testing::kDeadlineSeconds;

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

mode_t modeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// What `path` holds once something is there, waiting up to the deadline; empty when nothing came.
std::string waitForFile(const std::string& path) {
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadlineSeconds);
       !std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return readFile(path);
}

class LinuxLoginItemsTest : public ::testing::Test {
 protected:
  // Only a path: the fixture does not create the folder, so the first insert has to cope without
  // it.
  std::string autostart() const { return config.path() + "/autostart"; }

  TempFolder config;
  sim::SimLog log;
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

// GLib's reader, which desktops start their autostart entries with, takes the entry and
// starts the very program, whatever its folder's name holds.
TEST_F(LinuxLoginItemsTest, GLibStartsTheProgramWhateverItsPathHolds) {
  const char* const folders[] = {"plain", "My Apps",  "a\"b$c`d\\e", "it's (1) & <2>; ~#*?|",
                                 "100%",  "%u %f %%", "new\nline",   "50% \"off\" $HOME"};
  TempFolder programs;
  const std::string ran = programs.path() + "/ran";
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    const std::string program = programs.path() + "/" + folder + "/tarnwick";
    // Renamed into place once written, so that the test never reads it half written.
    writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + ran + ".part' && mv '" + ran + ".part' '" + ran + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::remove(ran);
    lnx::LinuxLoginItems loginItems(autostart(), program);
    ASSERT_TRUE(loginItems.insert(0, {"Tarnwick", "file:///", ""}));

    lnx::ObjectHandle<GDesktopAppInfo> entry(g_desktop_app_info_new_from_filename(loginItems.entryPath().c_str()));
    ASSERT_TRUE(entry) << readFile(loginItems.entryPath());
    GError* error = nullptr;
    EXPECT_TRUE(g_app_info_launch(G_APP_INFO(entry.get()), nullptr, nullptr, &error)) << error->message;
    if (error) g_error_free(error);
    EXPECT_EQ(waitForFile(ran), program) << readFile(loginItems.entryPath());
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST_F(LinuxLoginItemsTest, AProgramWhosePathNoEntryCanHoldIsRefusedWithTheReason) {
  lnx::LinuxLoginItems loginItems(autostart(), "/opt/\xff\xfe/tarnwick");
  EXPECT_FALSE(loginItems.insert(0, {"Tarnwick", "file:///", ""}));
  EXPECT_FALSE(std::filesystem::exists(loginItems.entryPath()));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"The login item cannot start /opt/\xff\xfe/tarnwick: a desktop entry "
                                                  "holds only UTF-8 text, and its path is not"});
}

// Whoever's file a link there leads to, switching on leaves it as it was: the link gives way
// to the entry.
TEST_F(LinuxLoginItemsTest, ALinkInItsPlaceIsReplacedAndWhatItLedToIsLeftAsItIs) {
  struct Row {
    const char* name;
    const char* link;      // where it leads, from the autostart folder
    const char* contents;  // of what it leads to, in the dotfiles folder; null: nothing there
    std::filesystem::perms mode;
  } rows[] = {
      {"to another program's entry", "../dotfiles/tarnwick.desktop", kOtherEntry,
       std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read},
      {"to a read-only file", "../dotfiles/notes.txt", "notes\n",
       std::filesystem::perms::owner_read | std::filesystem::perms::others_read},
      {"leading nowhere", "../dotfiles/missing.desktop", nullptr, std::filesystem::perms::none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(config.path());
    std::filesystem::create_directories(config.path() + "/dotfiles");
    const std::string target = autostart() + "/" + row.link;
    if (row.contents) {
      writeFile(target, row.contents);
      std::filesystem::permissions(target, row.mode);
    }
    lnx::LinuxLoginItems loginItems(autostart(), "/usr/bin/tarnwick");
    Installed<LoginItemsService> installed(loginItems);
    std::filesystem::create_directories(autostart());
    std::filesystem::create_symlink(row.link, loginItems.entryPath());
    const mode_t mode = modeOf(target);

    Vell_NSApplication::setLaunchAutomaticallyOnLogin(true);
    EXPECT_TRUE(Vell_NSApplication::isLaunchAutomaticallyOnLogin());
    EXPECT_TRUE(S_ISREG(modeOf(loginItems.entryPath())));
    EXPECT_EQ(entryValue(loginItems.entryPath(), "Exec"), "/usr/bin/tarnwick");
    EXPECT_EQ(std::filesystem::exists(target), row.contents != nullptr);
    if (row.contents) {
      EXPECT_EQ(readFile(target), row.contents);
    }
    EXPECT_EQ(modeOf(target), mode);
    EXPECT_EQ(std::vector<std::string>(log.lines().end() - 1, log.lines().end()),
              std::vector<std::string>{"The login item " + loginItems.entryPath() +
                                       " is a symbolic link; it is replaced by a file of its own and what it led to is "
                                       "left as it is"});
  }
}

// Nothing but a regular file of at most 1 MiB is read there, and none is waited on: the
// list cannot be read, which the log says once.
TEST_F(LinuxLoginItemsTest, WhatIsNoEntryThereIsUnreadableAndSaidOnce) {
  struct Row {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
  } rows[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "Not a regular file"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directories(path); }, "Is a directory"},
      {"a file of 200 MiB",
       [](const std::string& path) {
         writeFile(path, "[Desktop Entry]\n");
         std::filesystem::resize_file(path, std::uintmax_t(200) << 20);
       },
       "File too large"},
  };
  // An open that waits for a FIFO's writer would hang the test: the alarm ends it as a failure.
  alarm(60);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(autostart());
    std::filesystem::create_directories(autostart());
    lnx::LinuxLoginItems loginItems(autostart(), "/usr/bin/tarnwick");
    row.make(loginItems.entryPath());
    const std::size_t before = log.lines().size();
    EXPECT_EQ(loginItems.entryIdentifiers(), std::nullopt);
    EXPECT_EQ(loginItems.entryIdentifiers(), std::nullopt);
    EXPECT_EQ(std::vector<std::string>(log.lines().begin() + std::ptrdiff_t(before), log.lines().end()),
              std::vector<std::string>{"The login item " + loginItems.entryPath() + " cannot be read: " + row.reason});
  }
  alarm(0);
}

// As a user meets it: tarnwick starting with a FIFO there goes on and answers a second start.
TEST_F(LinuxLoginItemsTest, AFIFOInItsPlaceNeitherHoldsUpTheLaunchNorASecondStart) {
  std::filesystem::create_directories(autostart());
  const std::string entry = autostart() + "/tarnwick.desktop";
  ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
  const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + config.path()};
  ChildProcess first({TARNWICK_BINARY}, environment);
  EXPECT_TRUE(first.waitForLine("tarnwick: The login item " + entry + " cannot be read: Not a regular file",
                                kDeadlineSeconds, true))
      << first.output(true);
  ChildProcess second({TARNWICK_BINARY}, environment);
  EXPECT_EQ(second.waitForExit(kDeadlineSeconds), 0) << second.output(true);
  EXPECT_TRUE(S_ISFIFO(modeOf(entry)));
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
