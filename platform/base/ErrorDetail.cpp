/*
 * Holds one text per thread; lastErrorDetail's reference shows whatever that thread sets next.
 */
#include "platform/base/ErrorDetail.h"

#include <utility>

namespace platform {

namespace {
thread_local std::string detail;
}

const std::string& lastErrorDetail() { return detail; }

void setLastErrorDetail(std::string text) { detail = std::move(text); }

}  // namespace platform
