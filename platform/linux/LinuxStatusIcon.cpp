/*
 * Puts an item object on the session bus for a panel to read and call, and tells the panel's
 * watcher under which bus name it is found. show() exports the object, then owns the name, then
 * starts to follow the watcher, in this order because the watcher is handed only the name and may
 * look the item up at once. Method calls end in the activated function, except for scrolling.
 */
#include "platform/linux/LinuxStatusIcon.h"

#include <unistd.h>

#include "platform/Log.h"
#include "platform/linux/LinuxWords.h"

namespace platform::lnx {

namespace {

constexpr int kTimeoutMs = 5000;
// The watcher is told a bus name and no path, and then looks for the item at this conventional
// path.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kTitle = "Tarnwick";
constexpr const char* kToolTip = marked("Follows your file copies. Click to show the settings.");
// A name every icon theme that follows freedesktop's icon names has.
constexpr const char* kIconName = "edit-copy";

constexpr const char* kInterface = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The names and value types here have to agree with those kInterface declares; a name outside the
// list gives null.
GVariant* propertyNamed(const std::string& name) {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string("tarnwick");
  if (name == "Title") return g_variant_new_string(kTitle);
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return g_variant_new_string(kIconName);
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "ToolTip") return g_variant_new("(sa(iiay)ss)", kIconName, nullptr, kTitle, translated(kToolTip).c_str());
  return nullptr;
}

}  // namespace

LinuxStatusIcon::LinuxStatusIcon(GDBusConnection* session, std::function<void()> activated)
    : session_(session),
      activated_(std::move(activated)),
      busName_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1") {}

// The watch holds a plain pointer to this object, so it has to end with it; 0 means that show()
// never got as far as starting it.
LinuxStatusIcon::~LinuxStatusIcon() {
  if (watcher_) g_bus_unwatch_name(watcher_);
}

bool LinuxStatusIcon::show() {
  // item_ also tells that the icon is shown already, which is why a failure below resets it: a
  // later call can then try again.
  if (item_) return true;
  std::string problem;
  item_ = DBusObject::exportAt(
      session_, kItemPath, kInterface,
      [this](const std::string& method, GVariant*, GDBusMethodInvocation* invocation) {
        // Answers before activated_ runs, so that the panel does not wait for it; this call
        // consumes the invocation, which must not be used afterwards.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Without a menu of its own, the context menu's click shows the window too.
        if (method != "Scroll") activated_();
      },
      propertyNamed, &problem);
  if (!item_ || requestName(session_, busName_.c_str(), kTimeoutMs) != NameRequest::Owned) {
    NSLog("The status icon cannot be shown: %s", {problem.empty() ? "its name is taken" : problem});
    item_.reset();
    return false;
  }
  // Every watcher that appears, now or after a panel restarts, hears of the icon.
  watcher_ = g_bus_watch_name_on_connection(
      session_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        static_cast<LinuxStatusIcon*>(self)->registerWithWatcher();
      },
      nullptr, this, nullptr);
  return true;
}

void LinuxStatusIcon::registerWithWatcher() {
  // No callback is given, so the call does not block and a refusal goes unnoticed; the next
  // appearance of the watcher registers again.
  g_dbus_connection_call(session_, kWatcherName, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", busName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
                         nullptr, nullptr);
}

}  // namespace platform::lnx
