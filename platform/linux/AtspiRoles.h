#pragma once
// AT-SPI roles, typed as decoded from the bus's numbers, and the accessibility interface's
// names for them, which they cross into in one table.

#include <cstdint>
#include <string>

namespace platform::lnx {

// The bus's role numbers; those the backend tells apart have names, any other number is a
// role all the same and keeps its number.
enum class Role : std::uint32_t {
  kInvalid = 0,
  kAlert = 2,
  kDialog = 16,
  kFiller = 20,
  kMenu = 33,
  kMenuBar = 34,
  kMenuItem = 35,
  kPanel = 39,
  kPopupMenu = 41,
  kToolTip = 64,
};

constexpr Role roleFromBus(std::uint32_t number) { return static_cast<Role>(number); }

// The interface's role ("AXButton"); a role without an equivalent is its AT-SPI name in
// the interface's form ("AXTitleBar").
std::string axRoleOf(Role role);
// Frames, dialogs, windows and alerts: what the interface calls windows.
bool isWindowRole(Role role);
// What the interface calls static text: labels, captions, accelerator labels.
bool isStaticTextRole(Role role);
bool isButtonRole(Role role);
bool isProgressRole(Role role);
// Menus and tooltips, which show over the window they belong to.
bool isPopupRole(Role role);
// Menu bars, menus and their items.
bool isMenuRole(Role role);

}  // namespace platform::lnx
