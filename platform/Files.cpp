/*
 * Answers questions about files by combining checks made here with the installed FileService. URL
 * and name results need no service, while file references and icons do. An icon request starts
 * from an FSRef, which CFURLGetFSRef fills only for a file that exists at that moment.
 */
#include "platform/Files.h"

#include "platform/base/Paths.h"

#include "platform/base/ReleaseScope.h"

namespace platform {

namespace {

FileService* service() { return installed<FileService>(); }

bool isDirectoryOnDisk(const std::string& path) {
  bool isDirectory = false;
  // The flag counts only together with a true fileExists, so a missing path is treated as a plain
  // file.
  return service() && service()->fileExists(path, &isDirectory) && isDirectory;
}

}  // namespace

URL* fileURLWithPath(const String* path) {
  if (!path || !path->length()) return nullptr;
  return autorelease(URL::fileURL(path->text(), isDirectoryOnDisk(path->text())));
}

Ref<URL> CFURLCreateWithFileSystemPath(const String* path, bool isDirectory) {
  if (!path || !path->length()) return nullptr;
  return URL::fileURL(path->text(), isDirectory);
}

String* displayNameAtPath(const String* path) {
  if (!path) return nullptr;
  return autorelease(String::create(service() ? service()->displayNameAtPath(path->text()) : lastPathComponent(path->text())));
}

bool CFURLGetFSRef(const URL* url, FSRef* ref) {
  if (!url || !ref || !url->isFileURL() || !service()) return false;
  std::string path = url->path();
  bool isDirectory = false;
  if (!service()->fileExists(path, &isDirectory)) return false;
  // Written only after the file is found, so a failed call leaves the caller's previous path in
  // place.
  ref->path = std::move(path);
  return true;
}

OSStatus GetIconRefFromFileInfo(const FSRef* ref, IconRef** outIcon) {
  if (!ref || !outIcon) return paramErr;
  *outIcon = nullptr;
  return service() ? service()->copyIconOfFile(ref->path, outIcon) : fnfErr;
}

}  // namespace platform
