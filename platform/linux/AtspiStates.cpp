#include "platform/linux/AtspiStates.h"

#include <iterator>

namespace platform::lnx {

namespace {
// As at-spi2-core names them, in the order of their numbers.
constexpr const char* kStateNames[] = {
    "invalid",         "active",
    "armed",           "busy",
    "checked",         "collapsed",
    "defunct",         "editable",
    "enabled",         "expandable",
    "expanded",        "focusable",
    "focused",         "has-tooltip",
    "horizontal",      "iconified",
    "modal",           "multi-line",
    "multiselectable", "opaque",
    "pressed",         "resizable",
    "selectable",      "selected",
    "sensitive",       "showing",
    "single-line",     "stale",
    "transient",       "vertical",
    "visible",         "manages-descendants",
    "indeterminate",   "required",
    "truncated",       "animated",
    "invalid-entry",   "supports-autocompletion",
    "selectable-text", "is-default",
    "visited",         "checkable",
    "has-popup",       "read-only",
};
}  // namespace

std::string StateSet::names() const {
  std::string text;
  for (std::size_t state = 0; state < std::size(kStateNames); ++state) {
    if (!has(static_cast<State>(state))) continue;
    if (!text.empty()) text += ", ";
    text += kStateNames[state];
  }
  return text;
}

}  // namespace platform::lnx
