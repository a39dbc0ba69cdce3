/*
 * Checks how paths are split and joined as plain text, without touching the file system. Trailing
 * and doubled slashes do not count as components, and the root is its own parent.
 */
#include <gtest/gtest.h>

#include "platform/base/Paths.h"

using namespace platform;

TEST(Paths, ComponentsAndExtensionsAsTheTextClassGivesThem) {
  struct Case {
    const char* path;
    const char* last;
    const char* parent;
  };
  const Case cases[] = {
      {"/System/Library/CoreServices/Finder.app", "Finder.app", "/System/Library/CoreServices"},
      {"/Applications/Tarnwick.app/", "Tarnwick.app", "/Applications"},
      {"/a", "a", "/"},
      {"/", "/", "/"},
      {"a//b//", "b", "a"},
      {"file", "file", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastPathComponent(c.path), c.last) << c.path;
    EXPECT_EQ(deletingLastPathComponent(c.path), c.parent) << c.path;
  }
  EXPECT_EQ(deletingPathExtension("Finder.app"), "Finder");
  EXPECT_EQ(deletingPathExtension("archive.tar.gz"), "archive.tar");
  // A leading dot starts a name and not an extension, so nothing is removed.
  EXPECT_EQ(deletingPathExtension(".hidden"), ".hidden");
  EXPECT_EQ(appendingPathComponent("/System/Library/PreferencePanes", "UniversalAccessPref.prefPane"),
            "/System/Library/PreferencePanes/UniversalAccessPref.prefPane");
  // The root already ends in a slash; no second one is added.
  EXPECT_EQ(appendingPathComponent("/", "a"), "/a");
}
