#pragma once
// The callback of the observers on the file managers: hands each notification to the watch
// of the process whose observer it came from.

#include "platform/Accessibility.h"

void axObserverCallback(platform::Observer* observer, platform::Element* element, platform::String* notification,
                        void* refcon);
