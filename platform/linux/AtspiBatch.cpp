#include "platform/linux/AtspiBatch.h"

#include <chrono>
#include <memory>

#include "platform/linux/AtspiLiveness.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

namespace {
// Well below the bus's limit of replies a connection may wait for.
constexpr int kMostInFlight = 128;
}  // namespace

struct AtspiBatch::InFlight {
  AtspiBatch* batch;
  std::string busName;
  Answer answer;
};

AtspiBatch::AtspiBatch(AtspiBus& bus) : bus_(bus), context_(g_main_context_new()) {}

AtspiBatch::~AtspiBatch() {
  for (Request& request : waiting_)
    if (request.parameters) g_variant_unref(g_variant_ref_sink(request.parameters));
  g_main_context_unref(context_);
}

void AtspiBatch::add(const std::string& busName, const std::string& path, const char* interface, const char* method,
                     GVariant* parameters, const char* replyType, int timeoutMs, Answer answer) {
  waiting_.push_back({busName, path, interface, method, parameters, replyType, timeoutMs, std::move(answer)});
}

void AtspiBatch::send(Request request) {
  if (bus_.isHung(request.busName)) {
    if (request.parameters) g_variant_unref(g_variant_ref_sink(request.parameters));
    if (!failure_) failure_ = kAXErrorCannotComplete;
    request.answer(kAXErrorCannotComplete, nullptr);
    return;
  }
  ++inFlight_;
  bus_.counted(request.path, request.interface, request.parameters);
  g_dbus_connection_call(
      bus_.connection(), request.busName.c_str(), request.path.c_str(), request.interface, request.method,
      request.parameters, G_VARIANT_TYPE(request.replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START, request.timeoutMs,
      liveness_->sent(request.busName),
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        std::unique_ptr<InFlight> done(static_cast<InFlight*>(data));
        ErrorHandle error;
        VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, error.out()));
        --done->batch->inFlight_;
        done->batch->liveness_->answered(done->busName);
        AXError failure = reply ? kAXErrorSuccess : done->batch->bus_.failure(done->busName, error.get());
        if (!done->batch->failure_) done->batch->failure_ = failure;
        done->answer(failure, reply.get());
      },
      new InFlight{this, request.busName, std::move(request.answer)});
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
