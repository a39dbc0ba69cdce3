#pragma once
// What the platform knows of files: file URLs, the names the user sees, file references and
// icons. A backend implements `FileService` and installs it; without one no file exists:
// file URLs are plain-file URLs, a display name is the path's last component, and there are
// no file references or icons. Paths are absolute.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Object.h"
#include "platform/ProcessManager.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

// A file's icon, as Icon Services hands it out.
class IconRef final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::IconRef;
  // `file` names the file the icon was made for, so that icons can be told apart.
  explicit IconRef(std::string file) : file_(std::move(file)) {}
  TypeID typeID() const override { return kTypeID; }
  std::string description() const override { return "<IconRef " + file_ + ">"; }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// A reference to an existing file, filled by CFURLGetFSRef.
struct FSRef {
  std::string path;
};

inline constexpr OSStatus fnfErr = -43;
inline constexpr OSStatus noIconDataAvailableErr = -2582;

class FileService {
 public:
  virtual ~FileService() = default;
  // Whether something exists at the absolute `path`, and whether it is a directory.
  virtual bool fileExists(const std::string& path, bool* isDirectory) = 0;
  // The name the file manager shows for `path`.
  virtual std::string displayNameAtPath(const std::string& path) = 0;
  // The icon of the existing file at `path`: noErr and `*out` owned, or an error status.
  virtual OSStatus copyIconOfFile(const std::string& path, IconRef** out) = 0;
};

// NSURL fileURLWithPath: a file URL for `path`, a directory URL when the path names a
// directory on disk. Borrowed; null for a null or empty path.
URL* fileURLWithPath(const String* path);
// CFURLCreateWithFileSystemPath with the POSIX path style: a file URL for `path`, a
// directory URL when `isDirectory`, whatever is on disk. Null for a null or empty path.
Ref<URL> CFURLCreateWithFileSystemPath(const String* path, bool isDirectory);
// NSFileManager displayNameAtPath: the name the user sees. Borrowed; null for a null path.
String* displayNameAtPath(const String* path);
// True, with `ref` filled, when `url` is a file URL of an existing file.
bool CFURLGetFSRef(const URL* url, FSRef* ref);
// GetIconRefFromFileInfo for the file `ref` names, with normal usage: noErr and `*outIcon`
// owned, or an error status with `*outIcon` null.
OSStatus GetIconRefFromFileInfo(const FSRef* ref, IconRef** outIcon);

}  // namespace platform
