// The one reader of files: whatever stands at a path, it neither waits nor reads more than
// the bound, and it reads only a regular file, also through a link.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/base/RegularFile.h"
#include "tools/TempFolder.h"

using platform::FileRead;
using platform::readRegularFile;

namespace {

constexpr std::size_t kBound = 16;

TEST(RegularFile, ReadsARegularFileWithinItsBoundAndNothingElse) {
  struct Row {
    const char* name;
    std::function<void(const std::string& path)> make;  // null: nothing there
    FileRead read;
    const char* contents;  // for Read; else the reason
  } rows[] = {
      {"nothing there", nullptr, FileRead::Missing, ""},
      {"a file", [](const std::string& path) { std::ofstream(path) << "sixteen bytes..."; }, FileRead::Read,
       "sixteen bytes..."},
      {"an empty file", [](const std::string& path) { std::ofstream{path}; }, FileRead::Read, ""},
      {"a link to a file",
       [](const std::string& path) {
         std::ofstream(path + ".target") << "through";
         std::filesystem::create_symlink(path + ".target", path);
       },
       FileRead::Read, "through"},
      {"one byte beyond the bound", [](const std::string& path) { std::ofstream(path) << "seventeen bytes.."; },
       FileRead::TooLarge, "File too large"},
      {"a FIFO with no writer", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, FileRead::Failed,
       "Not a regular file"},
      {"a link to a device that never ends",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }, FileRead::Failed,
       "Not a regular file"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }, FileRead::Failed,
       "Is a directory"},
  };
  // An open that waits for a FIFO's writer would hang the test: the alarm ends it as a failure.
  alarm(60);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::string path = folder.path() + "/file";
    if (row.make) row.make(path);
    std::string contents = "left over", reason;
    EXPECT_EQ(readRegularFile(path, kBound, contents, reason), row.read);
    EXPECT_EQ(row.read == FileRead::Read ? contents : reason, row.contents);
    if (row.read != FileRead::Read) {
      EXPECT_EQ(contents, "");
    }
  }
  alarm(0);
}

// The kernel's own files tell no size; the bound still holds while reading.
TEST(RegularFile, AFileThatTellsNoSizeIsBoundedWhileRead) {
  std::string contents, reason;
  EXPECT_EQ(readRegularFile("/proc/self/status", kBound, contents, reason), FileRead::TooLarge);
  EXPECT_EQ(readRegularFile("/proc/self/status", 1 << 20, contents, reason), FileRead::Read);
  EXPECT_EQ(contents.rfind("Name:", 0), 0u);
}

}  // namespace
