#pragma once
// Requests sent together: many in flight on one connection, all answered within one wait, so
// a batch costs about one round trip however many requests it holds. Answers may add further
// requests, which go out in the same wait. Only this batch's answers are handled while it
// waits: nothing else of the main loop runs; a stopped application holds it up a tenth of a
// second (AtspiLiveness).

#include <gio/gio.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/base/AXError.h"
#include "platform/linux/AtspiBus.h"

namespace platform::lnx {

class AtspiLiveness;

class AtspiBatch {
 public:
  // `reply` is null unless `error` is 0; it has the type asked for.
  using Answer = std::function<void(AXError error, GVariant* reply)>;

  explicit AtspiBatch(AtspiBus& bus);
  ~AtspiBatch();
  AtspiBatch(const AtspiBatch&) = delete;
  AtspiBatch& operator=(const AtspiBatch&) = delete;

  // Takes `parameters` (floating or null).
  void add(const std::string& busName, const std::string& path, const char* interface, const char* method,
           GVariant* parameters, const char* replyType, int timeoutMs, Answer answer);
  // Sends every request and waits until each is answered; the first failure, if any.
  AXError run();

 private:
  struct Request {
    std::string busName, path;
    const char* interface;
    const char* method;
    GVariant* parameters;
    const char* replyType;
    int timeoutMs;
    Answer answer;
  };
  struct InFlight;
  void send(Request request);

  AtspiBus& bus_;
  GMainContext* context_;
  std::deque<Request> waiting_;
  int inFlight_ = 0;
  // Whether the applications this run waits for still run.
  AtspiLiveness* liveness_ = nullptr;
  AXError failure_ = kAXErrorSuccess;
};

}  // namespace platform::lnx
