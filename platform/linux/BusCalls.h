#pragma once
// A method call on the bus whose answer is not waited for, since the desktop acts on it on
// its own; a failure is logged with `failure`, a pattern whose %s is the error.

#include <gio/gio.h>

namespace platform::lnx {

// `failure` must outlive the call: a literal.
void callWithoutWaiting(GDBusConnection* connection, const char* name, const char* path, const char* interface,
                        const char* method, GVariant* parameters, const char* failure);

}  // namespace platform::lnx
