#pragma once
// What a file manager copies in the copy tests, slowly enough to show its progress: one big
// file on the slow FUSE filesystem, or, where the kernel offers no FUSE, a folder of many
// small files (slow by their number, not their size).

#include <memory>
#include <string>

#include "tests/linux/support/ChildProcess.h"

namespace tarnwick::testing {

class SlowCopySource {
 public:
  // The source, made in `folder` (which must outlive it).
  explicit SlowCopySource(const std::string& folder);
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
  // Whether `copy` holds all of it, every byte the filesystem served.
  bool copiedCompletelyTo(const std::string& copy) const;
  // How much of it is in `folder` so far, 0 to 1, partial files (under any name) included.
  double copiedFractionIn(const std::string& folder) const;
  // Takes the slow filesystem away under its readers, as a pulled USB stick goes: its server
  // ends, and what is being read fails.
  void vanish();

  // The big file's size (the file managers write it "96.0 MiB" or "100.7 MB").
  static constexpr int kMebibytes = 96;

 private:
  bool mountSlowFilesystem();
  void makeManySmallFiles();

  std::string folder_, path_, fallbackReason_;
  std::unique_ptr<ChildProcess> filesystem_;
};

}  // namespace tarnwick::testing
