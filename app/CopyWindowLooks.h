#pragma once
// What the watcher does with what a file manager tells: a window shown is looked at and
// followed when it shows copies; each copy's status changes post its progress at the set
// interval; a copy added to a followed window, or taken from it, is seen from the window's
// layout changes; a copy's part or window going ends it.

#include "platform/Accessibility.h"

class FileManagerWatch;
struct CopyWindow;

// A window the file manager showed: followed when it shows copies (or, for a file manager
// without copy windows, when it holds the operations region).
void followWindow(FileManagerWatch& watch, platform::Element* window);
void statusChanged(FileManagerWatch& watch, platform::Element* status, const void* window);
// `window`: the reference value of the layout subscription, the window followed.
void layoutChanged(FileManagerWatch& watch, const void* window);
void windowDestroyed(FileManagerWatch& watch, platform::Element* window);
void statusDestroyed(FileManagerWatch& watch, platform::Element* status);
// Reads every copy followed, for a file manager whose toolkit does not tell of every change.
void pollCopies(FileManagerWatch& watch);
