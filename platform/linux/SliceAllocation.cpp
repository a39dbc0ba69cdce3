#include "platform/linux/SliceAllocation.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::lnx {

void allocateSlicesWithMalloc(char* argv[]) {
  if (glib_check_version(2, 76, 0) == nullptr || std::getenv("G_SLICE")) return;
  setenv("G_SLICE", "always-malloc", 1);
  execv("/proc/self/exe", argv);
}

}  // namespace platform::lnx
