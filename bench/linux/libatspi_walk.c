/* The walk other tools make, for cold_walk_bench: role, name and states of every element of
 * the application named APP, through libatspi, the platform's client library. Prints the
 * elements met and the requests sent, over the bus and over the applications' own
 * connections alike: libatspi sends each through libdbus, which this program stands in
 * front of.
 *   libatspi_walk APP */

#define _GNU_SOURCE
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static unsigned long requests;
/* libdbus may send a blocking request through its own dbus_connection_send_with_reply. */
static int blocking;

dbus_bool_t dbus_connection_send_with_reply(DBusConnection* connection, DBusMessage* message,
                                            DBusPendingCall** pending, int timeout) {
  static dbus_bool_t (*next)(DBusConnection*, DBusMessage*, DBusPendingCall**, int);
  if (!next) *(void**)&next = dlsym(RTLD_NEXT, "dbus_connection_send_with_reply");
  if (!blocking) ++requests;
  return next(connection, message, pending, timeout);
}

DBusMessage* dbus_connection_send_with_reply_and_block(DBusConnection* connection, DBusMessage* message,
                                                       int timeout, DBusError* error) {
  static DBusMessage* (*next)(DBusConnection*, DBusMessage*, int, DBusError*);
  if (!next) *(void**)&next = dlsym(RTLD_NEXT, "dbus_connection_send_with_reply_and_block");
  ++requests;
  ++blocking;
  DBusMessage* reply = next(connection, message, timeout, error);
  --blocking;
  return reply;
}

static unsigned long walk(AtspiAccessible* element) {
  atspi_accessible_get_role(element, NULL);
  g_free(atspi_accessible_get_name(element, NULL));
  AtspiStateSet* states = atspi_accessible_get_state_set(element);
  if (states) g_object_unref(states);
  unsigned long count = 1;
  gint children = atspi_accessible_get_child_count(element, NULL);
  for (gint i = 0; i < children; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, NULL);
    if (!child) continue;
    count += walk(child);
    g_object_unref(child);
  }
  return count;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: libatspi_walk APP\n");
    return 2;
  }
  if (atspi_init() < 0) return 1;
  AtspiAccessible* desktop = atspi_get_desktop(0);
  gint applications = atspi_accessible_get_child_count(desktop, NULL);
  unsigned long elements = 0;
  for (gint i = 0; i < applications && !elements; ++i) {
    AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, NULL);
    if (!application) continue;
    gchar* name = atspi_accessible_get_name(application, NULL);
    if (name && strcmp(name, argv[1]) == 0) elements = walk(application);
    g_free(name);
    g_object_unref(application);
  }
  g_object_unref(desktop);
  printf("elements %lu requests %lu\n", elements, requests);
  return elements ? 0 : 1;
}
