#pragma once
// tarnwick-inspect's profile command: a profile file checked against the copy window its file
// manager shows now, for one who writes a profile of their own.

#include <functional>
#include <string>

#include "platform/Accessibility.h"

// Loads the profile `file` and looks, as the watcher would, for its copy window among the
// windows of the application `applicationName` (empty: the profile's first application), found
// by `applicationNamed`; prints what it found: the window, its jobs, each job's progress and
// status. 0 when a copy window was found and its jobs read; 1 otherwise, and for a file that is
// not a profile ("FILE:LINE: what is wrong" on standard error).
int checkProfile(const std::string& file, const std::string& applicationName,
                 const std::function<platform::Ref<platform::Element>(const std::string&)>& applicationNamed);
