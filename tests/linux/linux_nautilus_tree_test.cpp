// nautilus (GTK 4) on the headless desktop, showing a folder of files: its tree reads the
// same with the element cache on and off, though GTK 4 answers Cache.GetItems only with the
// elements some client has read, and its application's item counts none of its windows.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/linux/support/FileManagers.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tools/TempFolder.h"

using namespace tarnwick::testing;

namespace {

constexpr int kFiles = 200;
// A walk of that folder with the cache off takes about 2 s; generous for a loaded machine.
constexpr double kWalkSeconds = 60;

class LinuxNautilusTreeTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string shown = folder.path() + "/shown";
    std::filesystem::create_directories(shown);
    for (int i = 0; i < kFiles; ++i) std::ofstream(shown + "/file " + std::to_string(i) + ".txt") << i << "\n";
    nautilus = std::make_unique<RunningFileManager>(
        fileManagerNamed("nautilus"), CopyRequest{"", "", shown}, folder.path() + "/nautilus.log",
        [this](const std::function<bool()>& done, double seconds) { return runUntil(done, seconds); });
    ASSERT_TRUE(nautilus->ready()) << "nautilus did not start: " << nautilus->log();
  }
  void TearDown() override {
    if (nautilus) nautilus->quit();
    nautilus.reset();
    LinuxDesktopTest::TearDown();
  }
  // `tarnwick-inspect WORDS`, in a process of its own, so that each starts cold.
  std::string inspect(const std::vector<std::string>& words, bool cacheOn) {
    std::vector<std::string> arguments{TARNWICK_INSPECT};
    arguments.insert(arguments.end(), words.begin(), words.end());
    ChildProcess inspector(arguments, {std::string("TARNWICK_ACCESSIBILITY_CACHE=") + (cacheOn ? "on" : "off")});
    EXPECT_EQ(inspector.waitForExit(kWalkSeconds), 0) << inspector.output(true);
    return inspector.output();
  }
  std::string tree(bool cacheOn) { return inspect({"tree", "nautilus"}, cacheOn); }

  TempFolder folder;
  std::unique_ptr<RunningFileManager> nautilus;
};

TEST_F(LinuxNautilusTreeTest, ItsTreeWithTheCacheOnEqualsItWithTheCacheOff) {
  // nautilus fills its view as it lists the folder: compared once two walks agree.
  std::string uncached = tree(false), last;
  for (int walk = 0; walk < 10 && uncached != last; ++walk) last = std::exchange(uncached, tree(false));
  ASSERT_EQ(uncached, last) << "nautilus's tree did not settle";
  EXPECT_EQ(tree(true), uncached);
  EXPECT_GT(std::count(uncached.begin(), uncached.end(), '\n'), kFiles);
}

// GTK 4's item for the application says it has no children: its windows are counted anyway.
TEST_F(LinuxNautilusTreeTest, ItsApplicationDescribedWithTheCacheOnEqualsItWithTheCacheOff) {
  std::string cached = inspect({"describe", "nautilus", ""}, true);
  EXPECT_EQ(cached, inspect({"describe", "nautilus", ""}, false));
  EXPECT_NE(cached.find("<array of size 1>"), std::string::npos) << cached;
}

}  // namespace
