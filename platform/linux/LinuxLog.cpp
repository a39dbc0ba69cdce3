/*
 * Writes the prefixed line straight to the descriptor, going on after a partial write and dropping
 * the rest on an error.
 */
#include "platform/linux/LinuxLog.h"

#include <unistd.h>

namespace platform::lnx {

void LinuxLog::write(const std::string& line) {
  std::string text = "tarnwick: " + line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace platform::lnx
