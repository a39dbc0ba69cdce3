// Elements, access, processes and timeouts of the AT-SPI accessibility service.

#include "platform/linux/AtspiAccessibility.h"

#include "platform/Log.h"
#include "platform/linux/AtspiCache.h"

namespace platform::lnx {

namespace {
// The path of an application element made for a process that is not on the desktop.
std::string unknownProcessPath(pid_t pid) { return "/unknown-process/" + std::to_string(pid); }
}  // namespace

AtspiAccessibility::AtspiAccessibility(GDBusConnection* session, AtspiBus* bus, GMainRunLoop& runLoop,
                                       X11Stacking* stacking)
    : session_(session), bus_(bus), runLoop_(runLoop), stacking_(stacking) {
  if (!bus_) return;
  remote_ = std::make_unique<AtspiRemote>(*bus_, *table_);
  events_ = makeEvents();
  connected_ = true;
  if (!session_) return;
  reconnection_ = std::make_unique<AtspiReconnection>(
      session_, runLoop_, remote_->timeoutMs(nullptr), [this] { lost(); },
      [this](GDBusConnection* connection, const std::string& address) { return found(connection, address); });
  reconnection_->watch(bus_->connection());
}

AtspiAccessibility::~AtspiAccessibility() = default;

std::unique_ptr<AtspiEvents> AtspiAccessibility::makeEvents() {
  return std::make_unique<AtspiEvents>(
      *remote_, runLoop_,
      [this](Element* target, const char* notification, Element* subject) { deliver(target, notification, subject); });
}

void AtspiAccessibility::lost() {
  NSLog("The accessibility bus ended: access is off until it is back");
  connected_ = false;
  table_->retireAll();
  for (const auto& changed : busChanges_) changed();
}

bool AtspiAccessibility::found(GDBusConnection* connection, const std::string& address) {
  // What listens on the old connection goes before it does.
  events_.reset();
  bool answers = false;
  remote_->replaceBus([&] { answers = bus_->adopt(connection, address); });
  if (!answers) return false;
  events_ = makeEvents();
  NSLog("The accessibility bus is back");
  connected_ = true;
  listenAgain();
  for (const auto& changed : busChanges_) changed();
  return true;
}

bool AtspiAccessibility::apiEnabled() {
  if (!bus_ || !session_ || !connected_) return false;
  ErrorHandle error;
  VariantHandle reply(
      g_dbus_connection_call_sync(session_, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"),
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, remote_->timeoutMs(nullptr), nullptr, error.out()));
  if (!reply) return false;
  VariantHandle boxed(g_variant_get_child_value(reply.get(), 0));
  VariantHandle enabled(g_variant_get_variant(boxed.get()));
  return g_variant_is_of_type(enabled.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(enabled.get());
}

Ref<Element> AtspiAccessibility::createApplication(pid_t pid) {
  std::vector<Ref<AtspiElement>> applications;
  if (remote_ && !remote_->applications(&applications)) {
    for (const Ref<AtspiElement>& application : applications) {
      pid_t owner = -1;
      if (!remote_->pidOf(application->busName(), &owner) && owner == pid) return application;
    }
  }
  // Like the interface on any desktop, an element is made for any process; requests on it fail.
  Ref<AtspiElement> unknown = table_->copyElement("", unknownProcessPath(pid));
  unknown->processWithoutApplication = pid;
  return unknown;
}

void AtspiAccessibility::awaitEventsOf(pid_t pid) {
  Ref<Element> application = createApplication(pid);
  AtspiElement* remote = asAtspi(application.get());
  if (!remote_ || remote->busName().empty()) return;
  // Not long: a hung application is not waited for.
  constexpr int kPatienceMs = 500;
  VariantHandle reply;
  bus_->call(remote->busName(), "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, "()", kPatienceMs, &reply);
}

Ref<Element> AtspiAccessibility::createSystemWide() { return table_->copyElement("", ""); }

AtspiElement* AtspiAccessibility::remoteElement(Element* element, AXError* error) {
  AtspiElement* remote = asAtspi(element);
  *error = !remote_                    ? kAXErrorAPIDisabled
           : !connected_               ? kAXErrorCannotComplete
           : !remote                   ? kAXErrorIllegalArgument
           : remote->isRetired()       ? kAXErrorCannotComplete
           : remote->isGone()          ? kAXErrorInvalidUIElement
           : remote->busName().empty() ? (remote->isSystemWide() ? kAXErrorSuccess : kAXErrorCannotComplete)
                                       : kAXErrorSuccess;
  return *error ? nullptr : remote;
}

AXError AtspiAccessibility::getPid(Element* element, pid_t* pid) {
  AtspiElement* remote = asAtspi(element);
  if (remote && remote->processWithoutApplication >= 0) {
    *pid = remote->processWithoutApplication;
    return kAXErrorSuccess;
  }
  AXError error = kAXErrorSuccess;
  if (!(remote = remoteElement(element, &error))) return error;
  if (remote->isSystemWide()) return kAXErrorIllegalArgument;
  return remote_->pidOf(remote->busName(), pid);
}

void AtspiAccessibility::prefetchDescendants(Element* element, int depth, PrefetchReach reach) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote || remote->isSystemWide() || !remote_->cache()) return;
  // What is read afresh is fetched with the rest and holds for the walk: until the next walk,
  // or until the run loop moves on.
  remote_->cache()->beginWalk();
  remote_->prefetch(remote, depth, reach);
  runLoop_.perform([self = std::weak_ptr<AtspiAccessibility*>(self_)] {
    if (std::shared_ptr<AtspiAccessibility*> service = self.lock(); service && (*service)->remote_->cache())
      (*service)->remote_->cache()->endWalk();
  });
}

AXError AtspiAccessibility::setMessagingTimeout(Element* element, float seconds) {
  AtspiElement* remote = asAtspi(element);
  if (!remote || seconds < 0) return kAXErrorIllegalArgument;
  if (!remote_) return kAXErrorAPIDisabled;
  // The system-wide element's timeout is every element's that has none of its own.
  if (remote->isSystemWide())
    remote_->systemTimeout = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
  else
    remote->timeout = seconds;
  // What is read next is answered within the new timeout, not from what was read before it.
  if (remote_->cache() && !remote->isSystemWide()) remote_->cache()->forget(remote->busName(), remote->path());
  return kAXErrorSuccess;
}

}  // namespace platform::lnx
