#pragma once
// AT-SPI states as a typed set, decoded from the bus's bit set.

#include <cstdint>

namespace platform::lnx {

// Numbered as the bus numbers them, not as ATK does.
enum class State : std::uint8_t {
  kInvalid,
  kActive,
  kArmed,
  kBusy,
  kChecked,
  kCollapsed,
  kDefunct,
  kEditable,
  kEnabled,
  kExpandable,
  kExpanded,
  kFocusable,
  kFocused,
  kHasTooltip,
  kHorizontal,
  kIconified,
  kModal,
  kMultiLine,
  kMultiselectable,
  kOpaque,
  kPressed,
  kResizable,
  kSelectable,
  kSelected,
  kSensitive,
  kShowing,
  kSingleLine,
  kStale,
  kTransient,
  kVertical,
  kVisible,
  kManagesDescendants,
  kIndeterminate,
  kRequired,
  kTruncated,
  kAnimated,
  kInvalidEntry,
  kSupportsAutocompletion,
  kSelectableText,
  kIsDefault,
  kVisited,
  kCheckable,
  kHasPopup,
  kReadOnly,
};

class StateSet {
 public:
  constexpr StateSet() = default;
  constexpr explicit StateSet(std::uint64_t bits) : bits_(bits) {}

  constexpr bool has(State state) const { return (bits_ >> static_cast<unsigned>(state)) & 1; }
  // Toolkits mark a control that takes input with either.
  constexpr bool enabled() const { return has(State::kEnabled) || has(State::kSensitive); }

 private:
  std::uint64_t bits_ = 0;
};

}  // namespace platform::lnx
