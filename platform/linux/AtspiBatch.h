#pragma once
// Requests sent together: many in flight on one connection, all answered within one wait, so
// a batch costs about one round trip however many requests it holds. Answers may add further
// requests, which go out in the same wait. Only this batch's answers are handled while it
// waits: nothing else of the main loop runs; a stopped application holds it up a tenth of a
// second (AtspiLiveness).
//
// Given an application's own connection (AtspiRemoteDirect.h), its requests go there, and its
// answers are handed on in their order, but only after the events it sent before them: those
// come over the bus, which is slower, and an answer applied before an older event would have
// that event applied to it again (a text inserted twice). So answers that came are held until
// a Peer.Ping sent over the bus after them is answered: the application sends the events and
// the ping's answer on its bus connection in order, and the cache takes the events in at its
// filter before the ping's answer reaches this batch.

#include <gio/gio.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/AXError.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

class AtspiLiveness;
class AtspiRemoteDirect;

class AtspiBatch {
 public:
  // `reply` is null unless `error` is 0; it has the type asked for.
  using Answer = std::function<void(AXError error, GVariant* reply)>;

  // With `direct`, requests go over the applications' own connections where they offer one.
  explicit AtspiBatch(AtspiBus& bus, AtspiRemoteDirect* direct = nullptr);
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
    VariantHandle parameters;
    const char* replyType;
    int timeoutMs;
    Answer answer;
  };
  struct InFlight;
  struct Came {
    AXError error;
    VariantHandle reply;
    Answer answer;
  };
  // An application answering over its own connection: its requests on the way, the answers
  // that came since the last ping was sent, and those the ping on its way will hand on.
  struct Direct {
    int inFlight = 0;
    std::vector<Came> came, covered;
    bool pinging = false;
  };
  void send(Request request);
  void answered(InFlight& done, GDBusConnection* connection, GAsyncResult* result);
  // Sends a ping for the answers that came, unless one is on its way or more are soon due.
  void sync(const std::string& busName, int timeoutMs);

  AtspiBus& bus_;
  AtspiRemoteDirect* direct_;
  GMainContext* context_;
  std::deque<Request> waiting_;
  std::map<std::string, Direct, std::less<>> directs_;
  int inFlight_ = 0;
  // Whether the applications this run waits for still run.
  AtspiLiveness* liveness_ = nullptr;
  AXError failure_ = kAXErrorSuccess;
};

}  // namespace platform::lnx
