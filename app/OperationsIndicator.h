#pragma once
// A file manager that shows no copy window (CopyWindowLayout::OperationsPopover): the region
// of its main window's header bar that is shown while operations run is found once and read,
// so that its toolkit tells of its size changes. A change starts a look once a second, which
// ends when the region is hidden again: each look reads the toasts of ended operations, and,
// while the user has the popover open, the progress in it. A toast shows only while the
// window is in front; without one, the region's hiding is the end. Nothing in the window is
// opened or pressed.

#include "platform/Accessibility.h"

// Watches the region of `window`, unless one is watched already or it has none.
void watchOperationsIndicator(platform::Element* window);
// The watched region's size changed.
void operationsIndicatorResized(platform::Element* indicator);
// Whether an operation is shown running whose end was not seen.
bool operationRunsUnended();
void stopWatchingOperations();
