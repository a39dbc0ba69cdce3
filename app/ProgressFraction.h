#pragma once
// How far a progress bar shows its copy to be, from whatever numbers the bar gives.

#include <optional>

// Both ends finite, the minimum below the maximum.
bool isUsableRange(double minimum, double maximum);

// The part of its range that `value` shows, from 0 to 1 (a value outside the range at the
// nearer end); none when the bar cannot tell: a value that is not a finite number, or a range
// that is not usable.
std::optional<double> progressFraction(double value, double minimum, double maximum);
