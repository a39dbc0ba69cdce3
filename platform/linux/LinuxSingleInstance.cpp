/*
 * Decides whether this process becomes the session's one instance or hands over to it. claim()
 * exports the Reopen object and then asks for the bus name: as owner it keeps the object to serve
 * later starts, otherwise it drops the object and calls Reopen on the owner, waiting up to five
 * seconds for the answer.
 */
#include "platform/linux/LinuxSingleInstance.h"

namespace platform::lnx {

namespace {

constexpr int kTimeoutMs = 5000;
constexpr const char* kTarnwickBusName = "org.tarnwick.Tarnwick";
constexpr const char* kTarnwickObjectPath = "/org/tarnwick/Tarnwick";

constexpr const char* kInterface = R"xml(<node>
  <interface name="org.tarnwick.Tarnwick">
    <method name="Reopen"/>
  </interface>
</node>)xml";

}  // namespace

LinuxSingleInstance::Claim LinuxSingleInstance::claim(std::string* problem) {
  // Exported before the name is taken, so no later start finds the name without the method.
  if (!object_) {
    object_ = DBusObject::exportAt(
        session_, kTarnwickObjectPath, kInterface,
        [this](const std::string&, GVariant*, GDBusMethodInvocation* invocation) {
          // The later start blocks on this reply, so it is sent before reopen_ runs, however long
          // that takes.
          g_dbus_method_invocation_return_value(invocation, nullptr);
          reopen_();
        },
        nullptr, problem);
    if (!object_) return Claim::Failed;
  }
  switch (requestName(session_, kTarnwickBusName, kTimeoutMs)) {
    case NameRequest::Owned:
      return Claim::First;
    case NameRequest::Failed:
      *problem = std::string("cannot ask the session bus for ") + kTarnwickBusName;
      return Claim::Failed;
    case NameRequest::OwnedByAnother:
      break;
  }
  // Another process owns the name and answers for it, so this one's object is withdrawn before the
  // owner is called.
  object_.reset();
  ErrorHandle error;
  VariantHandle reply(g_dbus_connection_call_sync(session_, kTarnwickBusName, kTarnwickObjectPath,
                                                  "org.tarnwick.Tarnwick", "Reopen", nullptr, G_VARIANT_TYPE("()"),
                                                  G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, error.out()));
  if (!reply) {
    *problem = std::string("the running Tarnwick does not answer: ") + error->message;
    return Claim::Failed;
  }
  return Claim::ReopenedRunning;
}

}  // namespace platform::lnx
