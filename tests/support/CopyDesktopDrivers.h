#pragma once
// The desktops that backend-neutral tests run on, as a typed test's list: the simulated one
// so far. Checks of the simulation's own records go inside `ifSimulated`.

#include <gtest/gtest.h>

#include "tests/support/SimulatedCopyDesktop.h"

using CopyDesktopDrivers = ::testing::Types<SimulatedCopyDesktop>;

// Runs `check` on the simulation behind `driver`; a desktop without one skips it.
template <class Driver, class Check>
void ifSimulated(Driver& driver, Check check) {
  if constexpr (requires { driver.simulation(); }) check(driver.simulation());
}
