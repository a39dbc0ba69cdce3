// The settings store against the file system it finds: every change it cannot save and every
// file it cannot use is one line in the log; only damaged contents are moved aside; new files
// left by writes cut short go at the next write; a symbolic link is written through, and the
// file it leads to keeps its permissions.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "tests/support/UserDefaultsTest.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Everything under `folder` by name from `root`: a file's contents, a link's target, or the
// kind. Links are never followed, so a loop of them is listed like any other.
void addTree(const fs::path& root, const fs::path& folder, std::map<std::string, std::string>& tree) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string& item = tree[entry.path().lexically_relative(root)];
    fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      item = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      item = "folder";
      addTree(root, entry.path(), tree);
    } else {
      item = fs::is_regular_file(status) ? "file: " + readFile(entry.path()) : "other";
    }
  }
}

std::map<std::string, std::string> treeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  addTree(root, root, tree);
  return tree;
}

std::string settingsFolderIn(const std::string& home) {
  std::string folder = home + "/tarnwick";
  fs::create_directories(folder);
  return folder;
}

// The launch's line for a settings file that could not be read; PATH stands for its path.
std::string readFailure(const std::string& reason) {
  return "Settings could not be read from PATH: " + reason + "; using the defaults and leaving the file as it is";
}
const char* const kLeftAsItIs = "it could not be read at launch, so it is left as it is";

// Where no change can be saved: how to make it in a home folder (giving the settings
// folder), what the launch logs, and why a change is not saved.
struct Unsaveable {
  const char* name;
  std::function<std::string(const std::string& home)> make;
  std::vector<std::string> launchLines;
  std::string reason;
};

// A settings file that cannot be read: `make` puts it at the path given, and the launch's
// line names `reason`.
Unsaveable unreadable(const char* name, std::function<void(const std::string& file)> make, const char* reason) {
  return {name,
          [make](const std::string& home) {
            std::string folder = settingsFolderIn(home);
            make(folder + "/settings.json");
            return folder;
          },
          {readFailure(reason)},
          kLeftAsItIs};
}

class SettingsStore : public UserDefaults {
 protected:
  std::string settingsPath() const { return folder + "/settings.json"; }

  // The store opened there serves the defaults and says why; a change holds for the session
  // and the log says why it was not saved; nothing on disk changes; the next launch has the
  // defaults again.
  void expectChangesKeptForTheSessionOnly(const std::string& otherHome, const Unsaveable& row) {
    SCOPED_TRACE(row.name);
    folder = row.make(otherHome);
    const std::map<std::string, std::string> before = treeOf(otherHome);
    launch(folder);
    expectApplicationDefaults();
    EXPECT_TRUE(store->setAsidePath().empty());
    std::vector<std::string> expected;
    for (std::string line : row.launchLines) expected.push_back(line.replace(line.find("PATH"), 4, settingsPath()));
    EXPECT_EQ(newLogLines(), expected);

    defaultsSetBool_forKey(false, str("HideDockIcon"));
    EXPECT_FALSE(defaultsBoolForKey(str("HideDockIcon")));
    EXPECT_EQ(newLogLines(),
              std::vector<std::string>{"Settings could not be saved to " + settingsPath() + ": " + row.reason});
    EXPECT_EQ(treeOf(otherHome), before);
    launch(folder);
    EXPECT_TRUE(defaultsBoolForKey(str("HideDockIcon")));
    store.reset();
    newLogLines();
  }
};

TEST_F(SettingsStore, AChangeThatCannotBeSavedIsLoggedAndHoldsForTheSession) {
  const Unsaveable rows[] = {
      {"the settings folder's place is taken by a plain file",
       [](const std::string& home) {
         writeFile(home + "/tarnwick", "not a folder");
         return home + "/tarnwick";
       },
       {},
       "Not a directory"},
      {"a folder above it is a plain file",
       [](const std::string& home) {
         writeFile(home + "/plain", "not a folder");
         return home + "/plain/tarnwick";
       },
       {},
       "Not a directory"},
      {"a damaged file, and every name to set it aside taken",
       [](const std::string& home) {
         std::string folder = settingsFolderIn(home);
         writeFile(folder + "/settings.json", "{damaged");
         writeFile(folder + "/settings.json.unreadable", "");
         for (int n = 2; n <= 100; ++n) writeFile(folder + "/settings.json.unreadable-" + std::to_string(n), "");
         return folder;
       },
       {"Settings file PATH is damaged and could not be moved aside: every name up to settings.json.unreadable-100 is "
        "taken; using the defaults"},
       "the file there could not be moved aside"},
  };
  for (const Unsaveable& row : rows) {
    TempFolder otherHome;
    expectChangesKeptForTheSessionOnly(otherHome.path(), row);
  }
}

TEST_F(SettingsStore, AFileThatCannotBeReadIsLeftAsItIsAndTheDefaultsServe) {
  const Unsaveable rows[] = {
      unreadable(
          "a FIFO", [](const std::string& file) { mkfifo(file.c_str(), 0600); }, "Not a regular file"),
      unreadable(
          "a folder",
          [](const std::string& file) {
            fs::create_directories(file);
            writeFile(file + "/inside", "kept");
          },
          "Is a directory"),
      unreadable(
          "a link to a device", [](const std::string& file) { fs::create_symlink("/dev/null", file); },
          "Not a regular file"),
      unreadable(
          "a link to itself", [](const std::string& file) { fs::create_symlink("settings.json", file); },
          "Too many levels of symbolic links"),
  };
  // An open that waits for a FIFO's writer would hang the test: the alarm ends it as a failure.
  alarm(60);
  for (const Unsaveable& row : rows) {
    TempFolder otherHome;
    expectChangesKeptForTheSessionOnly(otherHome.path(), row);
  }
  alarm(0);
}

// The same two paths as above, reached by permissions, which do not stop the superuser.
TEST_F(SettingsStore, WithoutPermissionNothingIsSavedAndTheFileIsLeftAsItIs) {
  if (geteuid() == 0)
    GTEST_SKIP() << "running as root, permissions stop no read or write; the rows above with a folder, a FIFO and "
                    "plain files reach the same paths";
  const Unsaveable rows[] = {
      {"a read-only settings folder",
       [](const std::string& home) {
         std::string folder = settingsFolderIn(home);
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         return folder;
       },
       {},
       "Permission denied"},
      unreadable(
          "a settings file nobody may read",
          [](const std::string& file) {
            writeFile(file, R"({"HideDockIcon": false})");
            fs::permissions(file, fs::perms::none);
          },
          "Permission denied"),
  };
  for (const Unsaveable& row : rows) {
    TempFolder otherHome;
    expectChangesKeptForTheSessionOnly(otherHome.path(), row);
    // So that the folder can be removed.
    fs::permissions(folder, fs::perms::owner_all);
    if (fs::exists(settingsPath())) fs::permissions(settingsPath(), fs::perms::owner_all);
  }
}

TEST_F(SettingsStore, ADamagedFileIsMovedAsideAndTheLogSaysWhere) {
  const std::pair<int, const char*> rows[] = {{0, ".unreadable"}, {1, ".unreadable-2"}, {3, ".unreadable-4"}};
  for (const auto& [earlier, suffix] : rows) {
    SCOPED_TRACE(suffix);
    TempFolder otherHome;
    folder = settingsFolderIn(otherHome.path());
    for (int n = 1; n <= earlier; ++n)
      writeFile(settingsPath() + ".unreadable" + (n > 1 ? "-" + std::to_string(n) : ""), "an earlier one");
    writeFile(settingsPath(), R"({"HideDockIcon": false,)");

    launch(folder);
    expectApplicationDefaults();
    EXPECT_EQ(store->setAsidePath(), settingsPath() + suffix);
    EXPECT_EQ(newLogLines(),
              std::vector<std::string>{"Settings file " + settingsPath() + " was damaged and has been moved to " +
                                       settingsPath() + suffix + "; using the defaults"});
    EXPECT_EQ(readFile(settingsPath() + suffix), R"({"HideDockIcon": false,)");
    defaultsSetBool_forKey(false, str("HideDockIcon"));
    EXPECT_EQ(readFile(settingsPath()), "{\n  \"HideDockIcon\": false\n}\n");
    EXPECT_EQ(newLogLines(), std::vector<std::string>{});
  }
}

TEST_F(SettingsStore, NewFilesLeftByWritesCutShortGoAtTheNextWrite) {
  fs::create_directories(folder);
  writeFile(settingsPath(), R"({"HideDockIcon": false})");
  const std::vector<std::string> abandoned = {"settings.json.new-a1B2c3", "settings.json.new-ZZZZZZ"};
  std::vector<std::string> others = {
      "other.json.new-abcdef",     "settings.json",           "settings.json.new-HELD01", "settings.json.new-ab",
      "settings.json.new-abcdefg", "settings.json.new-ab_de", "settings.json.unreadable"};
  for (const std::string& name : abandoned) writeFile(folder + "/" + name, "{\"HideDockIcon\": tr");
  for (const std::string& name : others)
    if (name != "settings.json") writeFile(folder + "/" + name, "not the store's, or still being written");
  // A write going on in another process holds its new file.
  int writing = open((folder + "/settings.json.new-HELD01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writing, 0);
  ASSERT_EQ(flock(writing, LOCK_EX), 0);

  launch(folder);
  EXPECT_EQ(filesIn(folder).size(), abandoned.size() + others.size()) << "reading removes nothing";
  defaultsSetInteger_forKey(5, str("ShowProgressMessageInterval"));
  std::sort(others.begin(), others.end());
  EXPECT_EQ(filesIn(folder), others);
  EXPECT_EQ(readFile(settingsPath()), "{\n  \"HideDockIcon\": false,\n  \"ShowProgressMessageInterval\": 5\n}\n");

  close(writing);
  defaultsSetInteger_forKey(6, str("ShowProgressMessageInterval"));
  std::vector<std::string> left = others;
  std::erase(left, "settings.json.new-HELD01");
  EXPECT_EQ(filesIn(folder), left);
  EXPECT_EQ(newLogLines(), std::vector<std::string>{});
}

struct LinkedFile {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // name in the settings folder, target
  const char* target;                                      // in the home folder
  const char* contents;                                    // null: not there yet
};

TEST_F(SettingsStore, ALinkedSettingsFileIsWrittenThroughToTheFileItLeadsTo) {
  const LinkedFile rows[] = {
      {"absolute",
       {{"settings.json", "HOME/dotfiles/tarnwick.json"}},
       "dotfiles/tarnwick.json",
       "{\"ShowProgressMessageInterval\": 12}"},
      {"relative",
       {{"settings.json", "../dotfiles/tarnwick.json"}},
       "dotfiles/tarnwick.json",
       "{\"ShowProgressMessageInterval\": 12}"},
      {"a chain of two",
       {{"settings.json", "second.json"}, {"second.json", "../dotfiles/tarnwick.json"}},
       "dotfiles/tarnwick.json",
       "{\"ShowProgressMessageInterval\": 12}"},
      {"to a file not there yet", {{"settings.json", "../dotfiles/new.json"}}, "dotfiles/new.json", nullptr},
  };
  for (const LinkedFile& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder otherHome;
    folder = settingsFolderIn(otherHome.path());
    fs::create_directories(otherHome.path() + "/dotfiles");
    const std::string target = otherHome.path() + "/" + row.target;
    // The user's own permissions, which a rewrite keeps; a new file is the user's alone.
    const fs::perms mode = row.contents ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                        : fs::perms::owner_read | fs::perms::owner_write;
    if (row.contents) {
      writeFile(target, row.contents);
      fs::permissions(target, mode);
    }
    for (const auto& [name, to] : row.links) {
      std::string destination = to;
      if (destination.starts_with("HOME")) destination.replace(0, 4, otherHome.path());
      fs::create_symlink(destination, folder + "/" + name);
    }
    std::map<std::string, std::string> expected = treeOf(otherHome.path());

    launch(folder);
    EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), row.contents ? 12 : 30);
    defaultsSetBool_forKey(false, str("HideDockIcon"));
    const std::string written = row.contents
                                    ? "{\n  \"ShowProgressMessageInterval\": 12,\n  \"HideDockIcon\": false\n}\n"
                                    : "{\n  \"HideDockIcon\": false\n}\n";
    // The links stay as they were, and no new file is left in either folder.
    expected[row.target] = "file: " + written;
    EXPECT_EQ(treeOf(otherHome.path()), expected);
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(newLogLines(), std::vector<std::string>{});
    launch(folder);
    EXPECT_FALSE(defaultsBoolForKey(str("HideDockIcon")));
  }
}

}  // namespace
