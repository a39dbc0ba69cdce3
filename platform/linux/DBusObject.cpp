/*
 * Exports an object on a D-Bus connection and asks the bus for names. exportAt parses the
 * introspection text, creates the object and registers it with its own address as user data; GDBus
 * hands that address back to the callbacks, which run the stored functions through dispatch. The
 * destructor ends the registration, so the object must stay alive and in place until then.
 * requestName is independent of any exported object.
 */
#include "platform/linux/DBusObject.h"

#include "platform/RunLoop.h"

namespace platform::lnx {

namespace {

using NodeInfoHandle = GHandle<GDBusNodeInfo, g_dbus_node_info_unref>;

// RequestName's flag and answers, as D-Bus numbers them.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;

}  // namespace

// Takes a reference of its own, which connection_ gives back; the caller keeps theirs.
DBusObject::DBusObject(GDBusConnection* connection, Method method, Property property)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      method_(std::move(method)),
      property_(std::move(property)) {}

// `problem` is written only on failure and must not be null.
std::unique_ptr<DBusObject> DBusObject::exportAt(GDBusConnection* connection, const char* path,
                                                 const char* introspection, Method method, Property property,
                                                 std::string* problem) {
  ErrorHandle error;
  NodeInfoHandle node(g_dbus_node_info_new_for_xml(introspection, error.out()));
  // Text can parse and still declare no interface; no error is set then, so the message needs its
  // own wording. Only the first interface is exported.
  if (!node || !node->interfaces || !node->interfaces[0]) {
    *problem = error ? error->message : "no interface";
    return nullptr;
  }
  // The lambdas capture nothing, as C callbacks require, and reach the object through `self`.
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer self) {
        const Method& answer = static_cast<DBusObject*>(self)->method_;
        // Captures by reference, so this relies on dispatch running the function before it
        // returns.
        dispatch([&] { answer(name, parameters, invocation); });
      },
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError** error,
         gpointer self) -> GVariant* {
        const Property& read = static_cast<DBusObject*>(self)->property_;
        GVariant* value = nullptr;
        // An empty Property is allowed: each read then ends in the error below.
        if (read) dispatch([&] { value = read(name); });
        // GDBus expects an error whenever a getter returns null.
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return value;
      },
      nullptr,
      {}};
  std::unique_ptr<DBusObject> object(new DBusObject(connection, std::move(method), std::move(property)));
  // GDBus takes its own reference to the interface description, so `node` may be freed on return.
  object->registration_ = g_dbus_connection_register_object(connection, path, node->interfaces[0], &vtable,
                                                            object.get(), nullptr, error.out());
  // Zero means failure, and also tells the destructor that there is nothing to unregister.
  if (!object->registration_) {
    *problem = error->message;
    return nullptr;
  }
  return object;
}

DBusObject::~DBusObject() {
  if (registration_) g_dbus_connection_unregister_object(connection_.get(), registration_);
}

// Blocks the calling thread until the bus replies or the timeout passes.
NameRequest requestName(GDBusConnection* connection, const char* name, int timeoutMs) {
  VariantHandle reply(g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name, kDoNotQueue), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, nullptr));
  if (!reply) return NameRequest::Failed;
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  // Asking again for a name this connection already holds counts as success.
  return answer == kPrimaryOwner || answer == kAlreadyOwner ? NameRequest::Owned : NameRequest::OwnedByAnother;
}

}  // namespace platform::lnx
