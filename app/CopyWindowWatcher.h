#pragma once
// The callback of the observer on the file manager: recognises copy windows, and posts
// progress while their status line changes and completion when they go away.

#include "platform/Accessibility.h"

void axObserverCallback(platform::Observer* observer, platform::Element* element, platform::String* notification,
                        void* refcon);
