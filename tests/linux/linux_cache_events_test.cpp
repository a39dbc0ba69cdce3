// What the bus's events mean for the Linux backend's element cache: each event as it comes
// off the bus, and what it makes the cache read anew.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/AtspiCache.h"

using namespace platform::lnx;

namespace {

constexpr const char* kRegistry = ":1.0";
constexpr const char* kApplication = ":1.7";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";

// An object event from the application's element at `path`, with `child` as its data (or none).
GDBusMessage* objectEvent(const char* sender, const char* path, const char* member, const char* detail, int detail1,
                          const char* child = nullptr) {
  GDBusMessage* message = g_dbus_message_new_signal(path, kObjectEvents, member);
  g_dbus_message_set_sender(message, sender);
  GVariant* data = child ? g_variant_new("(so)", kApplication, child) : g_variant_new_int32(0);
  g_dbus_message_set_body(message, g_variant_new("(siiva{sv})", detail, detail1, 0, data, nullptr));
  return message;
}

std::string text(const std::vector<CacheChange>& changes) {
  std::string described;
  for (const CacheChange& change : changes)
    described += std::to_string(change.kind) + " " + change.busName + " " + change.path + " " +
                 std::to_string(change.fields) + ";";
  return described;
}

TEST(LinuxCacheEventsTest, EachEventForgetsWhatItChanged) {
  const std::string a = std::string(kApplication) + " /a ";
  const std::string b = std::string(kApplication) + " /b ";
  struct Case {
    GDBusMessage* message;
    std::string changes;  // empty: the event changes nothing kept
  } cases[] = {
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-name", 0), "0 " + a + "2;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-description", 0), "0 " + a + "4;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-value", 0), "0 " + a + "64;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-parent", 0), "0 " + a + "16;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-table-caption", 0), ""},
      {objectEvent(kApplication, "/a", "StateChanged", "enabled", 1), "0 " + a + "8;"},
      {objectEvent(kApplication, "/a", "StateChanged", "defunct", 0), "0 " + a + "8;"},
      {objectEvent(kApplication, "/a", "StateChanged", "defunct", 1), "1 " + a + "0;"},
      {objectEvent(kApplication, "/a", "TextChanged", "insert", 3), "0 " + a + "128;"},
      {objectEvent(kApplication, "/a", "ChildrenChanged", "add", 0, "/b"), "0 " + a + "32;0 " + b + "16;"},
      {objectEvent(kRegistry, "/org/a11y/atspi/accessible/root", "ChildrenChanged", "remove", 0,
                   "/org/a11y/atspi/accessible/root"),
       "2 " + std::string(kApplication) + "  0;"},
  };
  for (Case& c : cases) {
    gchar* printed = g_dbus_message_print(c.message, 0);
    SCOPED_TRACE(printed);
    g_free(printed);
    std::vector<CacheChange> changes;
    EXPECT_EQ(changesOf(c.message, kRegistry, &changes), !c.changes.empty());
    EXPECT_EQ(text(changes), c.changes);
    g_object_unref(c.message);
  }
}

}  // namespace
