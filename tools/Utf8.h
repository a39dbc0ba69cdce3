#pragma once
// UTF-8 well-formedness, shared by the scenario reader (which accepts only UTF-8 text) and the
// JSON transcript (which must never write malformed UTF-8): the platform's own.

#include "platform/base/Utf8.h"

namespace tool {

using platform::isUtf8;
using platform::utf8SequenceLength;

}  // namespace tool
