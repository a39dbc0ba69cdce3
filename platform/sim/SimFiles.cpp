/*
 * Answers file questions from a map keyed by path. Adding and finding both strip trailing slashes
 * first, so "/Volumes/A/" and "/Volumes/A" are one entry, and adding a path again replaces it.
 */
#include "platform/sim/SimFiles.h"

#include "platform/base/Paths.h"

namespace platform::sim {

namespace {

// Stops at one character, so the root "/" stays whole and an empty path stays empty.
std::string_view withoutTrailingSlash(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

void SimFiles::add(std::string_view path, SimFile file) {
  files_.insert_or_assign(std::string(withoutTrailingSlash(path)), std::move(file));
}

const SimFile* SimFiles::find(std::string_view path) const {
  auto found = files_.find(std::string(withoutTrailingSlash(path)));
  return found == files_.end() ? nullptr : &found->second;
}

bool SimFiles::fileExists(const std::string& path, bool* isDirectory) {
  const SimFile* file = find(path);
  // For an unknown path the caller's flag keeps its old value.
  if (file && isDirectory) *isDirectory = file->isDirectory;
  return file != nullptr;
}

std::string SimFiles::displayNameAtPath(const std::string& path) {
  const SimFile* file = find(path);
  return file && !file->displayName.empty() ? file->displayName : lastPathComponent(path);
}

OSStatus SimFiles::copyIconOfFile(const std::string& path, IconRef** out) {
  const SimFile* file = find(path);
  if (!file) return fnfErr;
  // Either error leaves `out` unwritten; on success the caller owns the icon's reference.
  if (!file->hasIcon) return noIconDataAvailableErr;
  *out = make<IconRef>(std::string(withoutTrailingSlash(path))).leak();
  return noErr;
}

}  // namespace platform::sim
