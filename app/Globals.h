#pragma once
// Process-wide state of the application. Everything runs on the main thread, one event at
// a time, so none of it needs a lock. It goes back to its starting values when the backend
// is uninstalled.

#include <sys/types.h>

#include "platform/Accessibility.h"

class TarnwickAppDelegate;
struct CopyWindowProfile;

// The one observer on the file manager's process, and its application element (owned).
extern platform::Ref<platform::Observer> observer;
extern platform::Ref<platform::Element> appElement;
// The watched file manager process, or -1 when none is watched.
extern pid_t pid;
// Due date of the next progress notification, by window key (the window's identity); an
// entry goes with its window (app/CopyWindows.h).
extern platform::Ref<platform::Dictionary> showMessageDateDic;
// The profile of the watched file manager (app/CopyWindowProfile.h); null until one is chosen.
extern const CopyWindowProfile* copyWindowProfile;
// The title by which the copy window is recognised.
extern platform::Ref<platform::String> copyWindowTitle;
extern TarnwickAppDelegate* gTarnwickAppDelegate;

inline constexpr const char* kShowProgressMessageIntervalKey = "ShowProgressMessageInterval";
