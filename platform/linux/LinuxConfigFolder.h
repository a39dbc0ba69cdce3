#pragma once
// The user's configuration folder as the XDG base directories define it: $XDG_CONFIG_HOME
// when it is an absolute path, else ~/.config. Read from the environment at each call.

#include <string>

namespace platform::lnx {

std::string userConfigFolder();

}  // namespace platform::lnx
