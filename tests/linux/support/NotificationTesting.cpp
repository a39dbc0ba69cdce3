/*
 * Builds both ends of a notification test: the registration and notifications that are posted, and
 * the fake server process that receives them. The delegate's dictionary is made once in its
 * constructor, and clicks handed back later are appended to its list. A test can ask the session
 * bus whether a server is there before or after starting one.
 */
#include "tests/linux/support/NotificationTesting.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/GHandle.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;

namespace tarnwick::testing {

namespace {

Ref<Array> names(const std::vector<std::string>& texts) {
  Ref<Array> list = Array::createMutable(texts.size());
  for (const std::string& text : texts) list->append(String::create(text));
  return list;
}

}  // namespace

RecordingDelegate::RecordingDelegate(const std::vector<std::string>& all, const std::vector<std::string>& defaults)
    : registration_(Dictionary::create(3)) {
  // The dictionary is held as a member because the bridge is handed only a bare pointer to it.
  registration_->set("ApplicationName", String::create("Tarnwick"));
  registration_->set("AllNotifications", names(all));
  registration_->set("DefaultNotifications", names(defaults));
}

void RecordingDelegate::growlNotificationWasClicked(Object* clickContext) {
  const String* text = as<String>(clickContext);
  // Other contexts leave a marker, so the list still has one entry per click.
  clicks.push_back(text ? text->text() : "(not a text)");
}

std::unique_ptr<ChildProcess> startNotificationServer(const std::vector<std::string>& options,
                                                      const std::vector<std::string>& environment) {
  std::vector<std::string> arguments{TARNWICK_FAKE_NOTIFICATION_SERVER};
  arguments.insert(arguments.end(), options.begin(), options.end());
  auto server = std::make_unique<ChildProcess>(arguments, environment);
  // Without "ready" in time the test is marked failed, yet the server is still returned.
  EXPECT_TRUE(server->waitForLine("ready", kDeadlineSeconds)) << server->output() << server->output(true);
  return server;
}

bool notificationServerRunsOnTheSession() {
  lnx::ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!session) return false;
  // The question goes to the bus itself, so asking does not start a notification server. The
  // timeout is in milliseconds: 10.0 seconds become 10000.
  lnx::VariantHandle reply(g_dbus_connection_call_sync(
      session.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.freedesktop.Notifications"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      static_cast<int>(kDeadlineSeconds * 1000), nullptr, nullptr));
  // GLib writes a whole gboolean, which is wider than a bool. Without a reply it stays FALSE.
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

GrowlNotification notificationNamed(const std::string& name, const std::string& context) {
  GrowlNotification notification;
  notification.title = String::create(name);
  notification.description = String::create("42% About a minute");
  notification.notificationName = String::create(name);
  // With an empty text the context stays unset rather than becoming an empty string.
  if (!context.empty()) notification.clickContext = String::create(context);
  return notification;
}

Ref<Data> pngImage(int width, int height) {
  lnx::ObjectHandle<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
  // The colour is packed as RGBA, so the final ff makes every pixel opaque.
  gdk_pixbuf_fill(pixbuf.get(), 0x3366ccff);
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr)) return nullptr;
  lnx::CharsHandle owned(buffer);
  // The bytes are copied into the vector before `owned` releases GLib's buffer.
  return Data::create(std::vector<std::uint8_t>(buffer, buffer + size));
}

}  // namespace tarnwick::testing
