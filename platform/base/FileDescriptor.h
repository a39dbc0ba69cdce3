#pragma once
// An open file descriptor owned for the length of one operation: closed when it goes.

#include <unistd.h>

namespace platform {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  // Negative when the open failed.
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace platform
