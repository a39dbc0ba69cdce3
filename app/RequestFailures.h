#pragma once
// The log line of a failed request: its name and error code, and what the backend told of it
// (the element asked and the service's own error) where it told anything.

#include "platform/base/AXError.h"

void logRequestFailure(const char* request, platform::AXError error);
