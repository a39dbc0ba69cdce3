#pragma once
// Text pieces shared by the plain description functions and the inspection class.
// Results are borrowed from the current release scope.

#include <cstdint>

#include "platform/Accessibility.h"

// The short or verbose form of a point, size, rectangle or range; "AXValue???" when its
// contents cannot be taken out; null for a value of any other kind.
platform::String* structuredValueText(const platform::Object* value, bool verbose);
// "<array of size N>".
platform::String* arrayText(const platform::Array& array);
// The same for a count alone, when the items are not wanted.
platform::String* arrayText(std::int64_t count);
// The value's own description: a text gives itself.
platform::String* ownDescription(const platform::Object* value);
// One line per entry, the entry at position k indented by k blanks, every line ending in "\n".
platform::String* lineageText(const platform::Array& lineage);
