#pragma once
// A file manager that shows no copy window (CopyWindowLayout::OperationsPopover): the region
// of its main window's header bar that is shown while operations run is found once and read,
// so that its toolkit tells of its size changes. A change starts a look four times a second, which
// ends when the region is hidden again: each look reads the toasts of ended operations, and,
// while the user has the popover open, the progress in it. A toast is read as it comes too,
// from the window's layout change. A toast shows only while the window is in front; without
// one, the region's hiding is the end. Nothing in the window is opened or pressed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "app/CopyWindows.h"
#include "app/Subscription.h"
#include "platform/Accessibility.h"

class FileManagerWatch;

struct ToldToast {
  platform::Ref<platform::Element> toast;
  std::string text;
};

// The search for the region in a main window, a slice at a time: the window of a big folder
// holds thousands of elements, more than a loaded machine reads in one go.
struct IndicatorSearch {
  explicit IndicatorSearch(platform::Element* window)
      : window(platform::Ref<platform::Element>::retain(window)), walk(window) {}
  platform::Ref<platform::Element> window;
  DescendantWalk walk;
  double started = 0;
};

struct Operations {
  std::unique_ptr<IndicatorSearch> search;
  // The main window that holds the region.
  platform::Ref<platform::Element> window;
  platform::Ref<platform::Element> indicator;
  // The button whose child the popover is while open.
  platform::Ref<platform::Element> button;
  // Where toasts appear.
  platform::Ref<platform::Element> toastArea;
  // The toasts told that are still shown: a toast stays a few seconds.
  std::vector<ToldToast> toldToasts;
  // The popover while open, its rows as jobs.
  ShownCopies popover;
  bool shown = false;
  bool endSeen = false;
  // The region hid: its end is told a moment later, unless the process ends first.
  bool endPending = false;
  // A row of the popover last read as stopped.
  bool stopShown = false;
  // A stop was told: a row seen to turn stopped, or a toast of a stopped operation.
  bool stopTold = false;
  // The error a dialog told of while an operation ran: how it ends.
  std::string failure;
  std::uint64_t timer = 0;
  Subscription resized;
  Subscription layoutChanged;
};

// Watches the region of `window` once it is found there, unless one is watched or searched
// for already.
void watchOperationsIndicator(FileManagerWatch& watch, platform::Element* window);
// The watched region's size changed.
void operationsIndicatorResized(FileManagerWatch& watch, platform::Element* indicator);
// The layout of a window changed: whether it is the one holding the region (its toasts are read).
bool operationsWindowChanged(FileManagerWatch& watch, const void* window);
// Whether an operation is shown running whose end was not seen.
bool operationRunsUnended(FileManagerWatch& watch);
void stopWatchingOperations(FileManagerWatch& watch);
