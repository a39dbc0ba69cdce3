#pragma once
// The words of Tarnwick's own that its notifications on a Linux desktop show besides their
// texts: the labels of their actions, for the servers that draw actions as buttons.

#include "platform/linux/LinuxWords.h"

namespace platform::lnx {

inline constexpr const char* kShowActionLabel = marked("Show");
inline constexpr const char* kOpenFolderActionLabel = marked("Open folder");

}  // namespace platform::lnx
