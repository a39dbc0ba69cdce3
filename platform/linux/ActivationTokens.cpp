#include "platform/linux/ActivationTokens.h"

#include <utility>

namespace platform::lnx {

namespace {

// The click's activation follows its token within a main-loop turn or two; a token older than
// this belongs to a click that activated nothing.
constexpr std::int64_t kFreshMicroseconds = 10 * G_USEC_PER_SEC;

}  // namespace

std::optional<ActivationToken> activationTokenIn(const char* member, GVariant* parameters) {
  if (!member || !g_str_equal(member, "ActivationToken") || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
    return std::nullopt;
  ActivationToken found;
  const gchar* token = nullptr;
  g_variant_get(parameters, "(u&s)", &found.serverIdentifier, &token);
  found.token = token;
  return found;
}

void ActivationTokens::keep(std::string token) {
  token_ = std::move(token);
  keptAt_ = g_get_monotonic_time();
}

std::string ActivationTokens::take() {
  std::string token = std::exchange(token_, {});
  return g_get_monotonic_time() - keptAt_ <= kFreshMicroseconds ? token : std::string();
}

}  // namespace platform::lnx
