#pragma once
// What a cached element holds, as CachedField bits, and one decode function per reply shape
// that fills one: a reply is decoded into the fields it carries, and `store` puts those into
// the element (a fill does so only while no event has made the answer old).

#include <gio/gio.h>

#include <cstdint>

#include "platform/linux/AtspiCache.h"

namespace platform::lnx {

// Held, never made old by itself: whatever makes the children old makes their count old too.
inline constexpr std::uint32_t kChildCountField = 1u << 9;

std::uint32_t heldFields(const CachedElement& element);

// Properties.GetAll of org.a11y.atspi.Accessible, "(a{sv})": name, description, parent, child count.
CachedElement accessiblePropertiesReply(GVariant* reply);
// GetRole, "(u)".
CachedElement roleReply(GVariant* reply);
// GetState, "(au)"; nothing for the states of an element that is gone.
CachedElement stateReply(GVariant* reply);
// GetInterfaces, "(as)".
CachedElement interfacesReply(GVariant* reply);
// Properties.GetAll of org.a11y.atspi.Value, "(a{sv})".
CachedElement valueReply(GVariant* reply);
// Text.GetText, "(s)"; nothing for an empty text, which a read asks for by its length.
CachedElement textReply(GVariant* reply);

// Puts the fields `answer` holds into `element`.
void store(CachedElement& element, const CachedElement& answer);

}  // namespace platform::lnx
