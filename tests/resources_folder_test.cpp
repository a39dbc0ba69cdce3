// Where commands find their resources and translations: an installation beside the program wins over the
// build tree's folder, and the running program is this one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/common/ResourcesFolder.h"
#include "tools/TempFolder.h"

namespace {

using platform::common::localeFolder;
using platform::common::profilesFolder;
using platform::common::resourcesFolder;
using platform::common::runningExecutable;

TEST(ResourcesFolder, TheResourcesInstalledBesideTheProgramComeBeforeTheBuildTrees) {
  TempFolder prefix;
  const std::string executable = prefix.path() + "/bin/tarnwick";
  const std::string installed = prefix.path() + "/share/tarnwick";
  const std::string buildTree = TARNWICK_SOURCE_DIR "/resources";
  const std::string buildTreeLocale = "/build/locale";
  const std::string buildTreeProfiles = TARNWICK_SOURCE_DIR "/profiles";
  EXPECT_EQ(resourcesFolder(buildTree, executable), buildTree);
  EXPECT_EQ(localeFolder(buildTree, buildTreeLocale, executable), buildTreeLocale);
  EXPECT_EQ(profilesFolder(buildTree, buildTreeProfiles, executable), buildTreeProfiles);
  // A folder without the user-interface resource is not an installation.
  std::filesystem::create_directories(installed);
  EXPECT_EQ(resourcesFolder(buildTree, executable), buildTree);
  std::ofstream(installed + "/MainMenu.ui") << "delegate TarnwickAppDelegate\n";
  EXPECT_EQ(resourcesFolder(buildTree, executable), installed);
  // The translations are installed with the resources.
  EXPECT_EQ(localeFolder(buildTree, buildTreeLocale, executable), prefix.path() + "/share/locale");
  // And the file managers' profiles.
  EXPECT_EQ(profilesFolder(buildTree, buildTreeProfiles, executable), installed + "/profiles");
  EXPECT_EQ(resourcesFolder(buildTree, ""), buildTree);
  EXPECT_EQ(localeFolder(buildTree, buildTreeLocale, ""), buildTreeLocale);
}

TEST(ResourcesFolder, TheRunningProgramIsThisOne) {
  const std::string executable = runningExecutable();
  EXPECT_TRUE(executable.starts_with("/")) << executable;
  EXPECT_TRUE(executable.ends_with("/resources_folder_test")) << executable;
}

}  // namespace
