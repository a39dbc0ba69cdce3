#include "app/ProgressFraction.h"

#include <algorithm>
#include <cmath>

bool isUsableRange(double minimum, double maximum) {
  return std::isfinite(minimum) && std::isfinite(maximum) && minimum < maximum;
}

std::optional<double> progressFraction(double value, double minimum, double maximum) {
  if (!std::isfinite(value) || !isUsableRange(minimum, maximum)) return std::nullopt;
  double span = maximum - minimum;
  // A range too wide for its difference (-1e308 to 1e308) is measured in halves, which are exact.
  double fraction =
      std::isfinite(span) ? (value - minimum) / span : (value / 2 - minimum / 2) / (maximum / 2 - minimum / 2);
  return std::clamp(fraction, 0.0, 1.0);
}
