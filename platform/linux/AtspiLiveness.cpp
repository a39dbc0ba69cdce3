#include "platform/linux/AtspiLiveness.h"

#include <memory>

#include "platform/linux/LinuxProcesses.h"

namespace platform::lnx {

struct AtspiLiveness::ProcessAsked {
  AtspiLiveness* liveness;
  std::string busName;
};

AtspiLiveness::AtspiLiveness(AtspiBus& bus, GMainContext* context)
    : bus_(bus), context_(context), tick_(g_timeout_source_new(kAskAfterMs / 2)) {
  g_source_set_callback(
      tick_,
      [](gpointer data) -> gboolean {
        static_cast<AtspiLiveness*>(data)->check();
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
  g_source_attach(tick_, context_);
}

AtspiLiveness::~AtspiLiveness() {
  g_source_destroy(tick_);
  g_source_unref(tick_);
  g_cancellable_cancel(asks_.get());
  // Each question's answer is handled before the wait ends, as its answer holds this wait.
  while (asksInFlight_ > 0) g_main_context_iteration(context_, TRUE);
}

GCancellable* AtspiLiveness::sent(const std::string& busName) {
  Waited& waited = waited_[busName];
  if (waited.unanswered++ == 0) waited.lastHeard = Clock::now();
  return waited.requests.get();
}

void AtspiLiveness::answered(const std::string& busName) {
  auto waited = waited_.find(busName);
  if (waited == waited_.end()) return;
  --waited->second.unanswered;
  waited->second.lastHeard = Clock::now();
}

void AtspiLiveness::check() {
  const auto due = Clock::now() - std::chrono::milliseconds(kAskAfterMs);
  for (auto& [busName, waited] : waited_)
    if (waited.unanswered > 0 && waited.lastHeard <= due) checkProcess(busName, waited);
}

void AtspiLiveness::checkProcess(const std::string& busName, Waited& waited) {
  if (!bus_.knowsProcessOf(busName)) {
    if (!waited.askingItsProcess) askProcess(busName, waited);
    return;
  }
  if (!processIsStopped(bus_.processOf(busName))) return;
  bus_.stopsAnswering(busName);
  g_cancellable_cancel(waited.requests.get());
}

void AtspiLiveness::askProcess(const std::string& busName, Waited& waited) {
  waited.askingItsProcess = true;
  ++asksInFlight_;
  bus_.counted("/org/freedesktop/DBus", "org.freedesktop.DBus", nullptr);
  // The bus answers this itself, also for an application that does not run.
  g_dbus_connection_call(
      bus_.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, asks_.get(),
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ProcessAsked> asked(static_cast<ProcessAsked*>(data));
        ErrorHandle error;
        VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, error.out()));
        AtspiLiveness& liveness = *asked->liveness;
        --liveness.asksInFlight_;
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        guint32 pid = 0;
        if (reply) g_variant_get(reply.get(), "(u)", &pid);
        // One the bus cannot tell (the bus itself) is taken to run.
        liveness.bus_.knowProcessOf(asked->busName, static_cast<pid_t>(pid));
        Waited& waited = liveness.waited_[asked->busName];
        waited.askingItsProcess = false;
        if (waited.unanswered > 0) liveness.checkProcess(asked->busName, waited);
      },
      new ProcessAsked{this, busName});
}

}  // namespace platform::lnx
