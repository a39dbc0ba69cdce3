#pragma once
// The connection to the accessibility bus, and one request on it: every request has its own
// timeout, its reply's type is checked before anyone reads it, and a failure is an error code.
// An application whose request timed out, or whose process is stopped (AtspiLiveness), is
// hung: its requests fail at once, without waiting, until it answers a probe (one at a time,
// asynchronous), so that a hung application costs one wait, not one per request.

#include <gio/gio.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/base/AXError.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

inline constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* kNullPath = "/org/a11y/atspi/null";
inline constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
// How a connection to the accessibility bus is made.
inline constexpr GDBusConnectionFlags kBusConnectionFlags = GDBusConnectionFlags(
    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);

// What the requests of a run cost, for the inspector and the benchmark.
struct RequestStats {
  std::uint64_t requests = 0;
  double seconds = 0;
};

class AtspiBus {
 public:
  // The accessibility bus of this session (AT_SPI_BUS_ADDRESS, else org.a11y.Bus on the
  // session bus); null with `problem` set when it does not answer within `timeoutMs`.
  static std::unique_ptr<AtspiBus> connect(GDBusConnection* session, int timeoutMs, std::string* problem);
  ~AtspiBus();

  GDBusConnection* connection() const { return connection_.get(); }
  // The registry's unique name: the sender of the desktop's own events.
  const std::string& registryName() const { return registryName_; }

  // Calls `method`; on success `reply` holds a value of `replyType`.
  AXError call(const std::string& busName, const std::string& path, const char* interface, const char* method,
               GVariant* parameters, const char* replyType, int timeoutMs, VariantHandle* reply);
  // Reads one property; on success `value` holds a value of `type`.
  AXError getProperty(const std::string& busName, const std::string& path, const char* interface, const char* property,
                      const char* type, int timeoutMs, VariantHandle* value);

  // Whether requests to `busName` fail at once.
  bool isHung(const std::string& busName) const { return hung_.contains(busName); }
  // The error code of the request `interface`.`method` to `path` of `busName` that failed
  // with `error`, whose text is kept as the thread's error detail; a timeout makes it hung.
  AXError failure(const std::string& busName, const std::string& path, const char* interface, const char* method,
                  const GError* error);
  // Makes `busName` hung, unless it is already.
  void stopsAnswering(const std::string& busName);
  // The process of `busName`, once known (0 where the bus could not tell).
  bool knowsProcessOf(const std::string& busName) const { return processes_.contains(busName); }
  pid_t processOf(const std::string& busName) const { return processes_.at(busName); }
  void knowProcessOf(const std::string& busName, pid_t pid) { processes_[busName] = pid; }

  const RequestStats& stats() const { return stats_; }
  // Told of each request as it is sent, for the benchmark, which tells what each is for: the
  // element's path and the interface it reads (a property's, for a property).
  using RequestWatch = std::function<void(const std::string& path, const std::string& interface)>;
  void watchRequests(RequestWatch watch) { watch_ = std::move(watch); }
  // Counts a request made past call() (an asynchronous one, or on another connection).
  void counted(const std::string& path, const char* interface, GVariant* parameters);
  // Adds the time spent waiting for requests made past call().
  void countSeconds(double seconds) { stats_.seconds += seconds; }
  // The bus's address, for a further connection to it.
  const std::string& address() const { return address_; }
  // Goes on over `connection` (owned), to the bus at `address` that replaced the one that ended;
  // false when its registry does not answer.
  bool adopt(GDBusConnection* connection, std::string address);

 private:
  AtspiBus() = default;
  void probe(const std::string& busName);

  ObjectHandle<GDBusConnection> connection_;
  std::string registryName_;
  std::string address_;
  RequestStats stats_;
  RequestWatch watch_;
  std::set<std::string, std::less<>> hung_;
  std::map<std::string, pid_t, std::less<>> processes_;
  // The probes' replies go to this bus until it is replaced or ends.
  ObjectHandle<GCancellable> probes_;
  // Where call() waits for its answer.
  GHandle<GMainContext, g_main_context_unref> waits_{g_main_context_new()};
};

// The error code of a failed request.
AXError errorOfRequest(const GError* error);

}  // namespace platform::lnx
