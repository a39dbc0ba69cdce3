#pragma once
// AT-SPI roles and the accessibility interface's names for them.

#include <cstdint>
#include <string>

namespace platform::lnx {

// The role's AT-SPI name ("push button"); "invalid" for a number no role has.
const char* atspiRoleName(std::uint32_t role);
// The interface's role ("AXButton"); a role without an equivalent is its AT-SPI name in
// the interface's form ("AXTitleBar").
std::string axRoleOf(std::uint32_t role);
// Frames, dialogs, windows and alerts: what the interface calls windows.
bool isWindowRole(std::uint32_t role);

}  // namespace platform::lnx
