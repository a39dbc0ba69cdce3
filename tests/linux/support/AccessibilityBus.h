#pragma once
// This desktop session's accessibility bus, for tests of what follows its end.

namespace tarnwick::testing {

// Ends the bus as a crash of its daemon does; false when there is none.
bool endAccessibilityBus();

}  // namespace tarnwick::testing
