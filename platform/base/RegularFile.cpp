#include "platform/base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/base/FileDescriptor.h"

namespace platform {

namespace {

FileRead failure(std::string& reason, int error) {
  reason = std::strerror(error);
  return error == EFBIG ? FileRead::TooLarge : FileRead::Failed;
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t most, std::string& contents, std::string& reason) {
  contents.clear();
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    return failure(reason, errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure(reason, errno);
  if (S_ISDIR(info.st_mode)) return failure(reason, EISDIR);
  if (!S_ISREG(info.st_mode)) {
    reason = "Not a regular file";
    return FileRead::Failed;
  }
  // Checked before the read, so that a huge file costs nothing, and during it, for one that
  // grows meanwhile or tells no size (as the kernel's own files do).
  if (std::uintmax_t(info.st_size) > most) return failure(reason, EFBIG);
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(reason, errno);
    if (got == 0) return FileRead::Read;
    if (std::size_t(got) > most - contents.size()) {
      contents.clear();
      return failure(reason, EFBIG);
    }
    contents.append(buffer, std::size_t(got));
  }
}

}  // namespace platform
