/*
 * Logs one line per failed request; the backend's last detail is read during the call and left out
 * when empty.
 */
#include "app/RequestFailures.h"

#include "platform/Log.h"
#include "platform/base/ErrorDetail.h"

void logRequestFailure(const char* request, platform::AXError error) {
  const std::string& detail = platform::lastErrorDetail();
  if (detail.empty()) {
    platform::NSLog("%s Error %d", {request, error});
  } else {
    platform::NSLog("%s Error %d: %s", {request, error, detail});
  }
}
