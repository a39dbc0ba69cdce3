// Where commands find their resources: an installation beside the program wins over the
// build tree's folder, and the running program is this one.

#include "platform/common/ResourcesFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/TempFolder.h"

namespace {

using platform::common::resourcesFolder;
using platform::common::runningExecutable;

TEST(ResourcesFolder, TheResourcesInstalledBesideTheProgramComeBeforeTheBuildTrees) {
  TempFolder prefix;
  const std::string executable = prefix.path() + "/bin/tarnwick";
  const std::string installed = prefix.path() + "/share/tarnwick";
  const std::string buildTree = TARNWICK_SOURCE_DIR "/resources";
  EXPECT_EQ(resourcesFolder(buildTree, executable), buildTree);
  // A folder without the user-interface resource is not an installation.
  std::filesystem::create_directories(installed);
  EXPECT_EQ(resourcesFolder(buildTree, executable), buildTree);
  std::ofstream(installed + "/MainMenu.ui") << "delegate TarnwickAppDelegate\n";
  EXPECT_EQ(resourcesFolder(buildTree, executable), installed);
  EXPECT_EQ(resourcesFolder(buildTree, ""), buildTree);
}

TEST(ResourcesFolder, TheRunningProgramIsThisOne) {
  const std::string executable = runningExecutable();
  EXPECT_TRUE(executable.starts_with("/")) << executable;
  EXPECT_TRUE(executable.ends_with("/resources_folder_test")) << executable;
}

}  // namespace
