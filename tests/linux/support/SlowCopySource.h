#pragma once
// What a file manager copies in the copy tests, slowly enough to show its progress: one big
// file on the slow FUSE filesystem, or, where the kernel offers no FUSE, a folder of many
// small files (slow by their number, not their size).

#include <memory>
#include <string>

#include "tests/linux/support/ChildProcess.h"

namespace tarnwick::testing {

// The big file: its name, its size and how fast the slow filesystem serves it (by default
// about 12 seconds).
struct SlowFile {
  const char* name = "slow.bin";
  int mebibytes = 96;
  int mebibytesPerSecond = 8;
};

class SlowCopySource {
 public:
  // The source, made in the folder `name` in `folder` (which must outlive it).
  explicit SlowCopySource(const std::string& folder, const std::string& name = "source", SlowFile file = {});
  ~SlowCopySource();
  SlowCopySource(const SlowCopySource&) = delete;
  SlowCopySource& operator=(const SlowCopySource&) = delete;

  // The file or folder to copy, and its name.
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }
  std::string name() const;
  // Whether it is the one big file of the slow filesystem.
  bool onSlowFilesystem() const { return filesystem_ != nullptr; }
  // Why the slow filesystem is not used (empty when it is).
  const std::string& fallbackReason() const { return fallbackReason_; }
  // The big file's size (the file managers write 96 MiB "96.0 MiB" or "100.7 MB").
  int mebibytes() const { return file_.mebibytes; }
  // Whether `copy` holds all of it, every byte the filesystem served.
  bool copiedCompletelyTo(const std::string& copy) const;
  // How much of it is in `folder` so far, 0 to 1, partial files (under any name) included.
  double copiedFractionIn(const std::string& folder) const;
  // Takes the slow filesystem away under its readers, as a pulled USB stick goes: its server
  // ends, and what is being read fails.
  void vanish();

 private:
  bool mountSlowFilesystem();
  void makeManySmallFiles();

  SlowFile file_;
  std::string folder_, path_, fallbackReason_;
  std::unique_ptr<ChildProcess> filesystem_;
};

}  // namespace tarnwick::testing
