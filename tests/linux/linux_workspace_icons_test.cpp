// The icons of files on the headless desktop, as a notification shows them: a desktop entry
// answers its own Icon from the icon theme, any other file the icon of its content type, and
// a file or icon that is not there answers nothing.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/Workspace.h"
#include "platform/linux/NotificationImage.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using namespace platform;
using tarnwick::testing::LinuxDesktopTest;

namespace {

// The width and height a notification would show the image at, or "no image".
std::string sizeOfImage(const Data* image) {
  if (!image) return "no image";
  // The variant's first two children are the width and height as 32-bit integers, so the size is
  // read back from what copyImageData made, not from the image data directly.
  lnx::VariantHandle hint = lnx::copyImageData(*image);
  if (!hint) return "not an image";
  gint32 width = 0, height = 0;
  g_variant_get_child(hint.get(), 0, "i", &width);
  g_variant_get_child(hint.get(), 1, "i", &height);
  return std::to_string(width) + "x" + std::to_string(height);
}

// The temporary Ref lives until the full expression ends, so the pointer from get() stays valid
// while sizeOfImage reads it.
std::string iconSizeOf(const std::string& path) { return sizeOfImage(workspaceIconTIFFForFile(str(path)).get()); }

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// an icon is asked for.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// iconLine brings its own newline; an empty one leaves the Icon key out altogether, which is a
// different case from "Icon=" with no value.
std::string desktopEntry(const std::string& iconLine) {
  return "[Desktop Entry]\nType=Application\nName=Copier\nExec=copier\n" + iconLine;
}

class LinuxWorkspaceIconsTest : public LinuxDesktopTest {};

TEST_F(LinuxWorkspaceIconsTest, EachFileAnswersItsIconOrNothing) {
  TempFolder folder;
  const std::string picture = folder.path() + "/copier.png";
  Ref<Data> png = tarnwick::testing::pngImage(64, 64);
  std::ofstream(picture, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->bytes().data()), static_cast<std::streamsize>(png->bytes().size()));
  write(folder.path() + "/named.desktop", desktopEntry("Icon=system-file-manager\n"));
  write(folder.path() + "/with-extension.desktop", desktopEntry("Icon=system-file-manager.png\n"));
  write(folder.path() + "/by-path.desktop", desktopEntry("Icon=" + picture + "\n"));
  write(folder.path() + "/unknown.desktop", desktopEntry("Icon=no-such-icon-anywhere\n"));
  write(folder.path() + "/without.desktop", desktopEntry(""));
  write(folder.path() + "/empty.desktop", desktopEntry("Icon=\n"));
  write(folder.path() + "/damaged.desktop", "not a desktop entry\n");
  // Neither is waited on.
  mkfifo((folder.path() + "/fifo.desktop").c_str(), 0600);
  mkfifo((folder.path() + "/fifo.png").c_str(), 0600);
  write(folder.path() + "/fifo-icon.desktop", desktopEntry("Icon=" + folder.path() + "/fifo.png\n"));
  write(folder.path() + "/notes.txt", "some text\n");
  std::filesystem::create_directory(folder.path() + "/folder");
  struct Case {
    std::string file;
    std::string size;
  } cases[] = {
      {"named.desktop", "48x48"},
      {"with-extension.desktop", "48x48"},
      {"by-path.desktop", "48x48"},
      {"unknown.desktop", "no image"},
      {"without.desktop", "no image"},
      {"empty.desktop", "no image"},
      {"damaged.desktop", "no image"},
      {"fifo.desktop", "no image"},
      {"fifo-icon.desktop", "no image"},
      {"notes.txt", "48x48"},
      {"folder", "48x48"},
      {"missing.txt", "no image"},
      {"missing.desktop", "no image"},
  };
  // An open that waits for a FIFO's writer would hang the test: the alarm ends it as a failure.
  alarm(60);
  for (const Case& c : cases) EXPECT_EQ(iconSizeOf(folder.path() + "/" + c.file), c.size) << c.file;
  alarm(0);
  // The simulated file manager's file is not on this desktop.
  EXPECT_EQ(iconSizeOf("/System/Library/CoreServices/Finder.app"), "no image");
  EXPECT_FALSE(workspaceIconTIFFForFile(nullptr));
}

TEST_F(LinuxWorkspaceIconsTest, ADesktopEntryAndOtherFilesAnswerDifferentIcons) {
  TempFolder folder;
  write(folder.path() + "/named.desktop", desktopEntry("Icon=system-file-manager\n"));
  write(folder.path() + "/notes.txt", "some text\n");
  Ref<Data> entry = workspaceIconTIFFForFile(str(folder.path() + "/named.desktop"));
  Ref<Data> text = workspaceIconTIFFForFile(str(folder.path() + "/notes.txt"));
  Ref<Data> again = workspaceIconTIFFForFile(str(folder.path() + "/named.desktop"));
  ASSERT_TRUE(entry && text && again);
  // Both icons may well be 48x48, so the size cannot tell them apart and the data is compared. The
  // second request for the same entry has to give equal data, which shows that the difference
  // comes from the file.
  EXPECT_FALSE(entry->isEqual(*text));
  EXPECT_TRUE(entry->isEqual(*again));
}

TEST_F(LinuxWorkspaceIconsTest, TheInstalledFileManagersHaveIcons) {
  const char* entries[] = {"thunar.desktop", "nemo.desktop", "caja.desktop", "org.kde.dolphin.desktop",
                           "org.gnome.Nautilus.desktop"};
  std::vector<std::string> missing;
  for (const char* entry : entries) {
    const std::string path = std::string("/usr/share/applications/") + entry;
    if (access(path.c_str(), R_OK) != 0) {
      missing.push_back(entry);
      continue;
    }
    EXPECT_EQ(iconSizeOf(path), "48x48") << path;
  }
  // Skipped only when none of the five is installed. With two installed, missing holds three
  // names: the two have been checked above and the three are printed, so a pass still shows what
  // it left out.
  if (missing.size() == std::size(entries)) GTEST_SKIP() << "no file manager is installed (run tools/setup)";
  for (const std::string& entry : missing) std::cout << "not installed, not checked: " << entry << "\n";
}

}  // namespace
