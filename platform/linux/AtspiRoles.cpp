#include "platform/linux/AtspiRoles.h"

#include <cctype>
#include <iterator>

#include "platform/AXNames.h"

namespace platform::lnx {

namespace {

// One row of kRoles. The role number is not stored: "check box" is role 7 because seven rows come
// before it.
struct RoleEntry {
  // Lower-case words parted by single spaces, the form prefixedName works from.
  const char* atspiName;
  const char* axName;  // null: the AT-SPI name with an "AX" prefix
};

// Every AT-SPI role, in the order of its numbers.
constexpr RoleEntry kRoles[] = {
    {"invalid", nullptr},
    {"accelerator label", kAXStaticTextRole},
    {"alert", kAXWindowRole},
    {"animation", nullptr},
    {"arrow", nullptr},
    {"calendar", nullptr},
    {"canvas", nullptr},
    {"check box", "AXCheckBox"},
    {"check menu item", "AXMenuItem"},
    {"color chooser", "AXColorWell"},
    {"column header", nullptr},
    {"combo box", "AXComboBox"},
    {"date editor", "AXDateField"},
    {"desktop icon", nullptr},
    {"desktop frame", "AXGroup"},
    {"dial", nullptr},
    {"dialog", kAXWindowRole},
    {"directory pane", nullptr},
    {"drawing area", nullptr},
    {"file chooser", kAXWindowRole},
    {"filler", "AXGroup"},
    {"focus traversable", nullptr},
    {"font chooser", nullptr},
    {"frame", kAXWindowRole},
    {"glass pane", nullptr},
    {"html container", nullptr},
    {"icon", "AXImage"},
    {"image", "AXImage"},
    {"internal frame", nullptr},
    {"label", kAXStaticTextRole},
    {"layered pane", "AXLayoutArea"},
    {"list", "AXList"},
    {"list item", nullptr},
    {"menu", "AXMenu"},
    {"menu bar", "AXMenuBar"},
    {"menu item", "AXMenuItem"},
    {"option pane", nullptr},
    {"page tab", "AXRadioButton"},
    {"page tab list", "AXTabGroup"},
    {"panel", "AXGroup"},
    {"password text", "AXTextField"},
    {"popup menu", "AXMenu"},
    {"progress bar", kAXProgressIndicatorRole},
    {"push button", kAXButtonRole},
    {"radio button", "AXRadioButton"},
    {"radio menu item", "AXMenuItem"},
    {"root pane", "AXGroup"},
    {"row header", nullptr},
    {"scroll bar", "AXScrollBar"},
    {"scroll pane", kAXScrollAreaRole},
    {"separator", "AXSplitter"},
    {"slider", "AXSlider"},
    {"spin button", "AXIncrementor"},
    {"split pane", "AXSplitGroup"},
    {"status bar", "AXGroup"},
    {"table", "AXTable"},
    {"table cell", "AXCell"},
    {"table column header", nullptr},
    {"table row header", nullptr},
    {"tearoff menu item", "AXMenuItem"},
    {"terminal", "AXTextArea"},
    {"text", "AXTextArea"},
    {"toggle button", "AXCheckBox"},
    {"tool bar", "AXToolbar"},
    {"tool tip", "AXHelpTag"},
    {"tree", "AXOutline"},
    {"tree table", "AXOutline"},
    {"unknown", "AXUnknown"},
    {"viewport", "AXGroup"},
    {"window", kAXWindowRole},
    {"extended", nullptr},
    {"header", nullptr},
    {"footer", nullptr},
    {"paragraph", nullptr},
    {"ruler", nullptr},
    {"application", kAXApplicationRole},
    {"autocomplete", nullptr},
    {"editbar", nullptr},
    {"embedded", nullptr},
    {"entry", "AXTextField"},
    {"chart", nullptr},
    {"caption", kAXStaticTextRole},
    {"document frame", nullptr},
    {"heading", "AXHeading"},
    {"page", nullptr},
    {"section", "AXGroup"},
    {"redundant object", nullptr},
    {"form", "AXGroup"},
    {"link", "AXLink"},
    {"input method window", nullptr},
    {"table row", "AXRow"},
    {"tree item", "AXRow"},
    {"document spreadsheet", nullptr},
    {"document presentation", nullptr},
    {"document text", nullptr},
    {"document web", "AXWebArea"},
    {"document email", nullptr},
    {"comment", nullptr},
    {"list box", "AXList"},
    {"grouping", "AXGroup"},
    {"image map", nullptr},
    {"notification", nullptr},
    {"info bar", nullptr},
    {"level bar", "AXLevelIndicator"},
    {"title bar", nullptr},
    {"block quote", nullptr},
    {"audio", nullptr},
    {"video", nullptr},
    {"definition", nullptr},
    {"article", nullptr},
    {"landmark", nullptr},
    {"log", nullptr},
    {"marquee", nullptr},
    {"math", nullptr},
    {"rating", nullptr},
    {"timer", nullptr},
    {"static", kAXStaticTextRole},
    {"math fraction", nullptr},
    {"math root", nullptr},
    {"subscript", nullptr},
    {"superscript", nullptr},
    {"description list", nullptr},
    {"description term", nullptr},
    {"description value", nullptr},
    {"footnote", nullptr},
    {"content deletion", nullptr},
    {"content insertion", nullptr},
    {"mark", nullptr},
    {"suggestion", nullptr},
    {"push button menu", "AXMenuButton"},
};

// "title bar" gives "AXTitleBar".
std::string prefixedName(const char* atspiName) {
  std::string name = "AX";
  // True from the start, so that the first word is capitalised like the later ones.
  bool wordStart = true;
  for (const char* c = atspiName; *c; ++c) {
    if (*c == ' ') {
      // The space itself is dropped and only marks the next letter: "table column header" becomes
      // "AXTableColumnHeader".
      wordStart = true;
      continue;
    }
    // std::toupper is undefined for negative values, which a plain char may hold, hence the cast
    // to unsigned char.
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    wordStart = false;
  }
  return name;
}

const RoleEntry* entryOf(Role role) {
  auto number = static_cast<std::uint32_t>(role);
  return number < std::size(kRoles) ? &kRoles[number] : nullptr;
}

// The table's entries name the interface's roles by its constants, so one is told by identity.
bool crossesInto(Role role, const char* axRole) {
  const RoleEntry* entry = entryOf(role);
  return entry && entry->axName == axRole;
}

}  // namespace

std::string axRoleOf(Role role) {
  const RoleEntry* entry = entryOf(role);
  if (!entry) return "AXUnknown";
  return entry->axName ? entry->axName : prefixedName(entry->atspiName);
}

bool isWindowRole(Role role) { return crossesInto(role, kAXWindowRole); }
bool isStaticTextRole(Role role) { return crossesInto(role, kAXStaticTextRole); }
bool isButtonRole(Role role) { return crossesInto(role, kAXButtonRole); }
bool isProgressRole(Role role) { return crossesInto(role, kAXProgressIndicatorRole); }
bool isMenuRole(Role role) {
  return role == Role::kMenuBar || role == Role::kMenuItem || role == Role::kMenu || role == Role::kPopupMenu;
}
bool isPopupRole(Role role) { return role == Role::kMenu || role == Role::kPopupMenu || role == Role::kToolTip; }

}  // namespace platform::lnx
