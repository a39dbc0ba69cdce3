#pragma once
// What the last failed request of this thread was, in the words of the service that refused
// it: the request, the element, and the service's own error name and message. Kept per thread
// beside the error code, as errno is; a backend with nothing to tell leaves it empty.

#include <string>

namespace platform {

const std::string& lastErrorDetail();
void setLastErrorDetail(std::string detail);

}  // namespace platform
