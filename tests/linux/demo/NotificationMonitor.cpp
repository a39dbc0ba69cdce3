/*
 * Runs dbus-monitor as a child process, cuts its binary output into D-Bus messages and prints
 * those that concern notifications. update() is the pump: the caller must keep calling it, and
 * each call handles the complete messages that have arrived and leaves a partial one for later. A
 * Notify call is not printed when seen but kept in awaited_ until the server's reply brings the
 * notification's number, and the two are matched by caller and serial. Signals for closed and
 * clicked notifications are printed at once. Any failure is final: it is reported once, and
 * update() then returns false from there on.
 */
#include "tests/linux/demo/NotificationMonitor.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace tarnwick::testing {

namespace {

// The release function is part of the type and has to be passed when constructing. It is not run
// for a null pointer, so an empty holder is fine.
template <typename T>
using GObjectRef = std::unique_ptr<T, decltype(&g_object_unref)>;
using VariantRef = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;
using Text = std::unique_ptr<gchar, decltype(&g_free)>;

// The notification server's name on the bus, which is also its interface's.
constexpr const char* kNotifications = "org.freedesktop.Notifications";

// Replies are watched as well as calls, because the number of a new notification appears only in
// the reply.
std::vector<std::string> monitorCommand() {
  return {TARNWICK_DBUS_MONITOR, "--session", "--binary",
          std::string("type='method_call',interface='") + kNotifications + "',member='Notify'",
          std::string("type='signal',interface='") + kNotifications + "'",
          // The bus matches a well-known sender by who owns the name as the answer comes.
          std::string("type='method_return',sender='") + kNotifications + "'"};
}

// A hint's value as a reader wants it: the urgency by its name, an image by its size.
std::string hintText(const char* key, GVariant* value) {
  const std::string name = key;
  if (name == "urgency" && g_variant_is_of_type(value, G_VARIANT_TYPE_BYTE)) {
    static const char* const kUrgencies[] = {"low", "normal", "critical"};
    guint8 urgency = g_variant_get_byte(value);
    // A value outside the three named levels is printed as its number, so 7 gives "7" and does not
    // read past the table.
    return urgency < 3 ? kUrgencies[urgency] : std::to_string(urgency);
  }
  // The key goes by three spellings. Only the size is printed, since the generic printing below
  // would write out every pixel byte. A value of another type leaves both numbers at 0 and prints
  // "0x0 image".
  if (name == "image-data" || name == "image_data" || name == "icon_data") {
    gint32 width = 0, height = 0;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("(iiibiiay)")))
      g_variant_get_child(value, 0, "i", &width), g_variant_get_child(value, 1, "i", &height);
    return std::to_string(width) + "x" + std::to_string(height) + " image";
  }
  // FALSE leaves out type annotations; strings still come out in quotes.
  Text printed(g_variant_print(value, FALSE), g_free);
  return printed.get();
}

// Where a notification's fields begin on their lines: after the time and the field's name.
constexpr std::size_t kFieldColumn = 18;

// The body as it shows: its lines one under another, at the fields' column.
std::string indentedLines(const std::string& text) {
  std::string lines;
  for (char letter : text) lines += letter == '\n' ? "\n" + std::string(kFieldColumn, ' ') : std::string(1, letter);
  return lines;
}

// Either sign is enough: one of the three titles, or a category that starts with "transfer.", such
// as "transfer.complete". The dot is needed, so a bare "transfer" does not match.
bool endsACopy(const std::string& title, const std::string& category) {
  return title == "File Copy Complete" || title == "File Copy Stopped" || title == "File Copy Failed" ||
         category.rfind("transfer.", 0) == 0;
}

}  // namespace

NotificationMonitor::NotificationMonitor(std::ostream& out, std::chrono::steady_clock::time_point start)
    : process_(monitorCommand()), out_(out), start_(start) {}

bool NotificationMonitor::update() {
  // After a failure the position in the stream can no longer be trusted, so nothing more is read.
  if (failed_) return false;
  process_.collect(0);
  const std::string& stream = process_.output();
  // dbus-monitor's binary form is the messages one after another, each as on the wire.
  while (stream.size() - parsed_ >= 16) {
    const auto* bytes = reinterpret_cast<const guchar*>(stream.data() + parsed_);
    GError* error = nullptr;
    // GLib needs the first 16 bytes of a message to work out its full length, hence the loop's
    // condition. A header it cannot make sense of gives -1 and sets the error.
    gssize needed = g_dbus_message_bytes_needed(const_cast<guchar*>(bytes), 16, &error);
    // If a message needs 200 bytes and 150 have come, parsed_ stays where it is and the next
    // update() tries again from the same place.
    if (needed > 0 && stream.size() - parsed_ < static_cast<std::size_t>(needed)) break;
    GObjectRef<GDBusMessage> message(needed > 0 ? g_dbus_message_new_from_blob(const_cast<guchar*>(bytes), needed,
                                                                               G_DBUS_CAPABILITY_FLAGS_NONE, &error)
                                                : nullptr,
                                     g_object_unref);
    // Reached for a bad header and for a bad body alike. Without a valid length there is no
    // telling where the next message starts, so the monitor gives up here.
    if (!message) {
      out_ << now() << "the bus monitor's output cannot be read: " << (error ? error->message : "no message") << "\n";
      if (error) g_error_free(error);
      failed_ = true;
      return false;
    }
    parsed_ += static_cast<std::size_t>(needed);
    take(message.get());
  }
  // Checked after the loop, so messages that arrived before the monitor ended are still printed
  // first.
  if (process_.waitForExit(0) != -1 && !failed_) {
    out_ << now() << "the bus monitor ended: " << process_.output(true) << "\n";
    failed_ = true;
  }
  return !failed_;
}

void NotificationMonitor::take(GDBusMessage* message) {
  GVariant* body = g_dbus_message_get_body(message);
  const char* sender = g_dbus_message_get_sender(message);
  switch (g_dbus_message_get_message_type(message)) {
    case G_DBUS_MESSAGE_TYPE_METHOD_CALL: {
      // The full signature of Notify is checked first, because g_variant_get requires a value that
      // matches its format string.
      if (!body || !sender || !g_variant_is_of_type(body, G_VARIANT_TYPE("(susssasa{sv}i)"))) return;
      const gchar *title = nullptr, *text = nullptr;
      guint32 replaces = 0;
      GVariant* hints = nullptr;
      // The "&s" strings are borrowed from the body and live only as long as the message, which is
      // why Call keeps copies. The "@a{sv}" hints come with a reference of their own, released by
      // heldHints. Null skips a field.
      g_variant_get(body, "(&su&s&s&s^a&s@a{sv}i)", nullptr, &replaces, nullptr, &title, &text, nullptr, &hints,
                    nullptr);
      VariantRef heldHints(hints, g_variant_unref);
      Call call{replaces, title, text, "", false};
      std::string category;
      GVariantIter entries;
      g_variant_iter_init(&entries, hints);
      const gchar* key;
      GVariant* value;
      // Each pass hands over a new reference to the value, released by heldValue, while the key is
      // only borrowed.
      while (g_variant_iter_next(&entries, "{&sv}", &key, &value)) {
        VariantRef heldValue(value, g_variant_unref);
        // Kept apart from the printed hints, where the same text stands in quotes and would not
        // match the prefix.
        if (std::string(key) == "category" && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
          category = g_variant_get_string(value, nullptr);
        call.hints += (call.hints.empty() ? "" : ", ") + std::string(key) + " " + hintText(key, value);
      }
      call.endsACopy = endsACopy(call.title, category);
      // Serials are unique only within one connection, so the sender is part of the key.
      awaited_[{sender, g_dbus_message_get_serial(message)}] = std::move(call);
      return;
    }
    case G_DBUS_MESSAGE_TYPE_METHOD_RETURN: {
      const char* destination = g_dbus_message_get_destination(message);
      // A reply is addressed to the caller and carries the call's serial, which together rebuild
      // the key. Replies to the server's other methods find no entry and are dropped.
      auto call = awaited_.find({destination ? destination : "", g_dbus_message_get_reply_serial(message)});
      if (call == awaited_.end()) return;
      guint32 id = 0;
      if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) g_variant_get(body, "(u)", &id);
      printPosted(id, call->second);
      // Erased only after printing, since printPosted() reads the entry by reference.
      awaited_.erase(call);
      return;
    }
    case G_DBUS_MESSAGE_TYPE_SIGNAL: {
      const std::string member = g_dbus_message_get_member(message) ? g_dbus_message_get_member(message) : "";
      guint32 id = 0, reason = 0;
      const gchar* action = nullptr;
      // The bus takes a monitor's own name away as it makes it one.
      if (member == "NameLost") monitoring_ = true;
      if (member == "NotificationClosed" && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(uu)"))) {
        g_variant_get(body, "(uu)", &id, &reason);
        // The protocol counts reasons from 1, so the empty first entry lets the number index the
        // table directly.
        static const char* const kReasons[] = {"", "expired", "dismissed by the user", "closed by a call", "undefined"};
        out_ << now() << "notification " << id << " closed (" << (reason >= 1 && reason <= 4 ? kReasons[reason] : "?")
             << ")\n";
      } else if (member == "ActionInvoked" && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(us)"))) {
        g_variant_get(body, "(u&s)", &id, &action);
        out_ << now() << "notification " << id << " clicked (action \"" << action << "\")\n";
      }
      return;
    }
    default:
      return;
  }
}

void NotificationMonitor::printPosted(std::uint32_t id, const Call& call) {
  // Counted at the reply, so a call the server has not answered is not included. lastEndsACopy_ is
  // overwritten each time: a later progress notification sets it back to false.
  ++posted_;
  lastEndsACopy_ = call.endsACopy;
  out_ << now() << "notification " << id << (call.replaces ? " replaces " + std::to_string(call.replaces) : " new")
       << "\n          title:  " << call.title << "\n          body:   " << indentedLines(call.body)
       << "\n          hints:  " << call.hints << std::endl;
}

std::string NotificationMonitor::now() const {
  char text[32];
  // Ten characters up to 9999.9 seconds: 12.34 gives "  12.3 s  ". The title, body and hints lines
  // are indented by the same ten.
  std::snprintf(text, sizeof text, "%6.1f s  ",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  return text;
}

}  // namespace tarnwick::testing
