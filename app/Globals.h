#pragma once
// Process-wide state of the application. Everything runs on the main thread, one event at
// a time, so none of it needs a lock. It goes back to its starting values when the backend
// is uninstalled.

#include <sys/types.h>

#include "platform/Accessibility.h"

class TarnwickAppDelegate;

// The observer on the first watched file manager's process, and its application element
// (owned); app/CopyWatcher.h watches every file manager that runs.
extern platform::Ref<platform::Observer> observer;
extern platform::Ref<platform::Element> appElement;
// That file manager's process, or -1 when none is watched.
extern pid_t pid;
// Due date of the next progress notification, by window key (the window's identity); an
// entry goes with its window (app/CopyWindows.h).
extern platform::Ref<platform::Dictionary> showMessageDateDic;
// The title by which the copy window is recognised.
extern platform::Ref<platform::String> copyWindowTitle;
extern TarnwickAppDelegate* gTarnwickAppDelegate;

inline constexpr const char* kShowProgressMessageIntervalKey = "ShowProgressMessageInterval";
// Whether progress is posted at all; ends are posted either way.
inline constexpr const char* kShowProgressMessagesKey = "ShowProgressMessages";
