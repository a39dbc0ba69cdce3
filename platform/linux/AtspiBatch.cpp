#include "platform/linux/AtspiBatch.h"

#include <chrono>
#include <memory>

#include "platform/linux/AtspiLiveness.h"
#include "platform/linux/AtspiRemoteDirect.h"

namespace platform::lnx {

namespace {
// Well below the bus's limit of replies a connection may wait for.
constexpr int kMostInFlight = 128;
// Answers held for one ping while more are on their way: few pings, and the walk not held up
// by answers that open further requests.
constexpr std::size_t kAnswersPerPing = 32;
}  // namespace

struct AtspiBatch::InFlight {
  AtspiBatch* batch;
  Request request;
  // Null over the bus.
  GDBusConnection* direct;
};

AtspiBatch::AtspiBatch(AtspiBus& bus, AtspiRemoteDirect* direct)
    : bus_(bus), direct_(direct), context_(g_main_context_new()) {}

AtspiBatch::~AtspiBatch() { g_main_context_unref(context_); }

void AtspiBatch::add(const std::string& busName, const std::string& path, const char* interface, const char* method,
                     GVariant* parameters, const char* replyType, int timeoutMs, Answer answer) {
  waiting_.push_back({busName, path, interface, method,
                      VariantHandle(parameters ? g_variant_ref_sink(parameters) : nullptr), replyType, timeoutMs,
                      std::move(answer)});
}

void AtspiBatch::send(Request request) {
  if (bus_.isHung(request.busName)) {
    if (!failure_) failure_ = kAXErrorCannotComplete;
    request.answer(kAXErrorCannotComplete, nullptr);
    return;
  }
  GDBusConnection* direct = direct_ ? direct_->connectionTo(request.busName, request.timeoutMs) : nullptr;
  ++inFlight_;
  if (direct) ++directs_[request.busName].inFlight;
  bus_.counted(request.path, request.interface, request.parameters.get());
  auto* done = new InFlight{this, std::move(request), direct};
  const Request& sent = done->request;
  // An application's own connection is no message bus: its requests name no destination.
  g_dbus_connection_call(
      direct ? direct : bus_.connection(), direct ? nullptr : sent.busName.c_str(), sent.path.c_str(), sent.interface,
      sent.method, sent.parameters.get(), G_VARIANT_TYPE(sent.replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
      sent.timeoutMs, liveness_->sent(sent.busName),
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        std::unique_ptr<InFlight> done(static_cast<InFlight*>(data));
        done->batch->answered(*done, G_DBUS_CONNECTION(connection), result);
      },
      done);
}

void AtspiBatch::answered(InFlight& done, GDBusConnection* connection, GAsyncResult* result) {
  ErrorHandle error;
  VariantHandle reply(g_dbus_connection_call_finish(connection, result, error.out()));
  --inFlight_;
  Request& request = done.request;
  liveness_->answered(request.busName);
  if (done.direct) {
    --directs_[request.busName].inFlight;
    // The application's own connection went, not necessarily the application: asked again over the bus.
    if (!reply && g_dbus_connection_is_closed(connection)) {
      std::string busName = request.busName;
      int timeoutMs = request.timeoutMs;
      direct_->dropped(busName);
      waiting_.push_front(std::move(request));
      sync(busName, timeoutMs);
      return;
    }
  }
  AXError failure = reply ? kAXErrorSuccess : bus_.failure(request.busName, request.path, request.interface, request.method, error.get());
  if (!failure_) failure_ = failure;
  if (!done.direct) {
    request.answer(failure, reply.get());
    return;
  }
  directs_[request.busName].came.push_back({failure, std::move(reply), std::move(request.answer)});
  sync(request.busName, request.timeoutMs);
}

void AtspiBatch::sync(const std::string& busName, int timeoutMs) {
  Direct& direct = directs_[busName];
  if (direct.pinging || direct.came.empty() || (direct.inFlight > 0 && direct.came.size() < kAnswersPerPing)) return;
  direct.covered = std::move(direct.came);
  direct.came.clear();
  direct.pinging = true;
  ++inFlight_;
  struct Ping {
    AtspiBatch* batch;
    std::string busName;
    int timeoutMs;
  };
  g_dbus_connection_call(
      bus_.connection(), busName.c_str(), kRootPath, "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, liveness_->sent(busName),
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
        // Answered or not, the answers go on: an application that does not answer the ping sends no events either.
        VariantHandle(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr));
        AtspiBatch& batch = *ping->batch;
        --batch.inFlight_;
        batch.liveness_->answered(ping->busName);
        Direct& direct = batch.directs_[ping->busName];
        direct.pinging = false;
        std::vector<Came> covered = std::move(direct.covered);
        direct.covered.clear();
        for (Came& came : covered) came.answer(came.error, came.reply.get());
        batch.sync(ping->busName, ping->timeoutMs);
      },
      new Ping{this, busName, timeoutMs});
}

AXError AtspiBatch::run() {
  auto start = std::chrono::steady_clock::now();
  AtspiLiveness liveness(bus_, context_);
  liveness_ = &liveness;
  // Answers come to this batch's own context, so the main loop's work waits meanwhile.
  g_main_context_push_thread_default(context_);
  while (!waiting_.empty() || inFlight_ > 0) {
    while (!waiting_.empty() && inFlight_ < kMostInFlight) {
      Request next = std::move(waiting_.front());
      waiting_.pop_front();
      send(std::move(next));
    }
    // Requests to a hung application are answered at once, and may leave none in flight.
    if (inFlight_ > 0) g_main_context_iteration(context_, TRUE);
  }
  g_main_context_pop_thread_default(context_);
  liveness_ = nullptr;
  bus_.countSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return failure_;
}

}  // namespace platform::lnx
