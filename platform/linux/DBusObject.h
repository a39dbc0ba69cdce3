#pragma once
// An object this process exports on a D-Bus connection, with one interface given by its
// introspection text; its method calls and property reads are answered by functions, each
// on the main run loop inside a release scope. Unexported when it ends.

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/GHandle.h"

namespace platform::lnx {

class DBusObject {
 public:
  // Answers the call through `invocation`, which it must complete.
  using Method =
      std::function<void(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation)>;
  // A new value for the property, or null for one it does not have.
  using Property = std::function<GVariant*(const std::string& property)>;

  // Null with `problem` set when the text is not an interface or the path is taken.
  static std::unique_ptr<DBusObject> exportAt(GDBusConnection* connection, const char* path, const char* introspection,
                                              Method method, Property property, std::string* problem);
  ~DBusObject();
  DBusObject(const DBusObject&) = delete;
  DBusObject& operator=(const DBusObject&) = delete;

 private:
  DBusObject(GDBusConnection* connection, Method method, Property property);

  ObjectHandle<GDBusConnection> connection_;
  Method method_;
  Property property_;
  guint registration_ = 0;
};

enum class NameRequest { Owned, OwnedByAnother, Failed };
// Asks the bus for a well-known name without queueing for it.
NameRequest requestName(GDBusConnection* connection, const char* name, int timeoutMs);

}  // namespace platform::lnx
