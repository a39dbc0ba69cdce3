/*
 * Defines the result codes as plain 32-bit integers: zero for success and an unbroken run from
 * -25200 down to -25214 for the failures. AXError is an alias, not an enum, so the compiler
 * accepts any integer as a code and overloads cannot tell it from std::int32_t.
 */
#pragma once
// The accessibility interface's error codes.

#include <cstdint>

namespace platform {

using AXError = std::int32_t;

// Being zero, success is false when tested as a condition, the reverse of the functions that
// return bool.
inline constexpr AXError kAXErrorSuccess = 0;
inline constexpr AXError kAXErrorFailure = -25200;
inline constexpr AXError kAXErrorIllegalArgument = -25201;
inline constexpr AXError kAXErrorInvalidUIElement = -25202;
inline constexpr AXError kAXErrorInvalidUIElementObserver = -25203;
inline constexpr AXError kAXErrorCannotComplete = -25204;
inline constexpr AXError kAXErrorAttributeUnsupported = -25205;
inline constexpr AXError kAXErrorActionUnsupported = -25206;
inline constexpr AXError kAXErrorNotificationUnsupported = -25207;
inline constexpr AXError kAXErrorNotImplemented = -25208;
inline constexpr AXError kAXErrorNotificationAlreadyRegistered = -25209;
inline constexpr AXError kAXErrorNotificationNotRegistered = -25210;
inline constexpr AXError kAXErrorAPIDisabled = -25211;
inline constexpr AXError kAXErrorNoValue = -25212;
inline constexpr AXError kAXErrorParameterizedAttributeUnsupported = -25213;
inline constexpr AXError kAXErrorNotEnoughPrecision = -25214;

// The code's name ("kAXErrorCannotComplete"), or null for a code the interface does not have.
const char* nameOfAXError(AXError code);

}  // namespace platform
