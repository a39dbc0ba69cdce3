#include "platform/linux/LinuxSingleInstance.h"

#include "platform/linux/DBusObject.h"
#include "platform/linux/GHandle.h"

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

using NodeInfoHandle = GHandle<GDBusNodeInfo, g_dbus_node_info_unref>;

}  // namespace

LinuxSingleInstance::LinuxSingleInstance(GDBusConnection* session, RunLoopService& runLoop,
                                         std::function<void()> reopen)
    : session_(session), runLoop_(runLoop), reopen_(std::move(reopen)) {}

LinuxSingleInstance::~LinuxSingleInstance() { stopAnswering(); }

bool LinuxSingleInstance::answer(std::string* problem) {
  ErrorHandle error;
  NodeInfoHandle node(g_dbus_node_info_new_for_xml(kInterface, error.out()));
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
         GDBusMethodInvocation* invocation, gpointer self) {
        g_dbus_method_invocation_return_value(invocation, nullptr);
        auto* instance = static_cast<LinuxSingleInstance*>(self);
        instance->runLoop_.perform(instance->reopen_);
      },
      nullptr,
      nullptr,
      {}};
  context_ = g_main_context_new();
  // Calls come to the context that is the thread's default when the object is registered.
  g_main_context_push_thread_default(context_);
  registration_ = g_dbus_connection_register_object(session_, kTarnwickObjectPath, node->interfaces[0], &vtable, this,
                                                    nullptr, error.out());
  g_main_context_pop_thread_default(context_);
  if (!registration_) {
    *problem = error->message;
    stopAnswering();
    return false;
  }
  stopping_ = false;
  // A flag, not a GMainLoop: a quit that comes before the loop runs would be lost.
  answering_ = std::thread([this] {
    while (!stopping_) g_main_context_iteration(context_, TRUE);
  });
  return true;
}

void LinuxSingleInstance::stopAnswering() {
  if (answering_.joinable()) {
    stopping_ = true;
    g_main_context_wakeup(context_);
    answering_.join();
  }
  if (registration_) g_dbus_connection_unregister_object(session_, registration_);
  registration_ = 0;
  if (context_) g_main_context_unref(context_);
  context_ = nullptr;
}

LinuxSingleInstance::Claim LinuxSingleInstance::claim(std::string* problem) {
  // Exported before the name is taken, so no later start finds the name without the method.
  if (!registration_ && !answer(problem)) return Claim::Failed;
  switch (requestName(session_, kTarnwickBusName, kTimeoutMs)) {
    case NameRequest::Owned:
      return Claim::First;
    case NameRequest::Failed:
      *problem = std::string("cannot ask the session bus for ") + kTarnwickBusName;
      return Claim::Failed;
    case NameRequest::OwnedByAnother:
      break;
  }
  stopAnswering();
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
