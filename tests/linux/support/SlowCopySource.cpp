#include "tests/linux/support/SlowCopySource.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace tarnwick::testing {

namespace {

// Without FUSE: as many files as the slowest of the file managers copies in several seconds.
constexpr int kSmallFiles = 15000;
constexpr std::size_t kSmallFileBytes = 1024;
constexpr double kMountSeconds = 10.0;

// An empty result means the build named no program, which sends the source to the small files.
std::string slowFilesystemProgram() {
#ifdef TARNWICK_SLOW_FILESYSTEM
  return TARNWICK_SLOW_FILESYSTEM;
#else
  return {};
#endif
}

}  // namespace

SlowCopySource::SlowCopySource(const std::string& folder, const std::string& name, SlowFile file)
    : file_(file), folder_(folder + "/" + name) {
  std::filesystem::create_directories(folder_);
  if (!mountSlowFilesystem()) makeManySmallFiles();
}

SlowCopySource::~SlowCopySource() {
  // Unmounted before the folder under it goes.
  if (filesystem_) filesystem_->kill();
}

void SlowCopySource::vanish() {
  if (filesystem_) filesystem_->kill();
}

std::string SlowCopySource::name() const { return std::filesystem::path(path_).filename().string(); }

bool SlowCopySource::mountSlowFilesystem() {
  const std::string program = slowFilesystemProgram();
  if (program.empty()) {
    fallbackReason_ = "the slow filesystem was not built (libfuse3 is missing: run tools/setup)";
    return false;
  }
  int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device < 0) {
    fallbackReason_ = "the kernel offers no FUSE (/dev/fuse cannot be opened)";
    return false;
  }
  close(device);
  auto filesystem = std::make_unique<ChildProcess>(
      std::vector<std::string>{program, folder_, file_.name, std::to_string(file_.mebibytes),
                               std::to_string(file_.mebibytesPerSecond)});
  if (!filesystem->waitForLine("ready", kMountSeconds)) {
    filesystem->collect(0);
    fallbackReason_ = "the slow filesystem did not mount: " + filesystem->output(true);
    return false;
  }
  filesystem_ = std::move(filesystem);
  path_ = folder_ + "/" + file_.name;
  return true;
}

void SlowCopySource::makeManySmallFiles() {
  path_ = folder_ + "/many";
  std::filesystem::create_directories(path_);
  const std::string bytes(kSmallFileBytes, 'x');
  for (int index = 0; index < kSmallFiles; ++index) std::ofstream(path_ + "/file" + std::to_string(index)) << bytes;
}

double SlowCopySource::copiedFractionIn(const std::string& folder) const {
  std::error_code error;
  std::uintmax_t bytes = 0;
  for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (entry->is_regular_file(error)) bytes += entry->file_size(error);
  const double total = onSlowFilesystem() ? static_cast<double>(file_.mebibytes) * 1024 * 1024
                                          : static_cast<double>(kSmallFiles) * kSmallFileBytes;
  return static_cast<double>(bytes) / total;
}

bool SlowCopySource::copiedCompletelyTo(const std::string& copy) const {
  std::error_code error;
  if (!onSlowFilesystem()) {
    std::size_t files = 0;
    for (std::filesystem::directory_iterator entry(copy, error), end; !error && entry != end; entry.increment(error))
      ++files;
    return !error && files == kSmallFiles;
  }
  if (std::filesystem::file_size(copy, error) != static_cast<std::uintmax_t>(file_.mebibytes) * 1024 * 1024 || error)
    return false;
  std::ifstream file(copy, std::ios::binary);
  std::vector<char> block(1 << 20);
  for (std::size_t offset = 0; file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount();) {
    for (std::streamsize at = 0; at < file.gcount(); ++at, ++offset)
      if (block[static_cast<std::size_t>(at)] != static_cast<char>(offset % 251)) return false;
  }
  return true;
}

}  // namespace tarnwick::testing
