#pragma once
// The path operations of the platform's text class, on "/"-separated absolute or relative
// paths. Pure: they never look at the file system.

#include <string>
#include <string_view>

namespace platform {

// lastPathComponent: the part after the last "/", trailing slashes aside ("/" for the root).
std::string lastPathComponent(std::string_view path);
// stringByDeletingLastPathComponent: "/a/b/c" -> "/a/b", "/a" -> "/", "c" -> "".
std::string deletingLastPathComponent(std::string_view path);
// stringByDeletingPathExtension of one component: "Finder.app" -> "Finder"; a leading dot
// is no extension.
std::string deletingPathExtension(std::string_view component);
// stringByAppendingPathComponent: one "/" between the two.
std::string appendingPathComponent(std::string_view path, std::string_view component);

}  // namespace platform
