/*
 * Splits and joins slash-separated paths purely as text, dropping trailing slashes first where the
 * last component matters.
 */
#include "platform/base/Paths.h"

namespace platform {

namespace {

// Stops at one character so that the root survives: "///" becomes "/", not an empty path.
std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string lastPathComponent(std::string_view path) {
  path = withoutTrailingSlashes(path);
  std::size_t slash = path.rfind('/');
  // The size test keeps "/" whole; cutting after its slash would give an empty text.
  return std::string(slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
  path = withoutTrailingSlashes(path);
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // The second trim handles doubled slashes: "/a//b" is cut to "/a/" and then to "/a".
  return std::string(slash == 0 ? path.substr(0, 1) : withoutTrailingSlashes(path.substr(0, slash)));
}

std::string deletingPathExtension(std::string_view component) {
  std::size_t dot = component.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? component : component.substr(0, dot));
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
  std::string joined(path);
  if (joined.empty() || joined.back() != '/') joined += '/';
  return joined.append(component);
}

}  // namespace platform
