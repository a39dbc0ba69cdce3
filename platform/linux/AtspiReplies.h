#pragma once
// What the bus's replies say, decoded one way for requests made one at a time and for batches.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/AtspiCache.h"

namespace platform::lnx {

// An as of interface names as bits.
std::uint32_t interfacesIn(GVariant* names);
// An au state set as bits.
std::uint64_t statesIn(GVariant* words);
// Whether a state set is a toolkit's answer for an element it has let go of: defunct. (No state
// at all is no sign: Qt gives a hidden, disabled widget none.)
bool isStateOfGone(std::uint64_t states);
// A (so) reference; none for the null reference or an empty bus name.
RemoteReference referenceIn(GVariant* reference);
// An a(so) list, without the none references.
std::vector<RemoteReference> referencesIn(GVariant* list);
// The Value interface's properties, an a{sv}.
ValueRange rangeIn(GVariant* properties);
// An a(sss) of actions.
std::vector<RemoteAction> actionsIn(GVariant* list);
// A ((iiii)) reply's rectangle.
CGRect extentsIn(GVariant* reply);
// The text of an (s) reply.
std::string textIn(GVariant* reply);
// An event's detail (the part of its type after the member) and first number, from its
// (siiv...) body; false for a body of another shape.
bool eventDetailIn(GVariant* body, std::string* detail, gint32* detail1);
// An event's data, its fourth value unboxed; null for a body of another shape.
VariantHandle eventDataIn(GVariant* body);
// What an (a*) answer to org.a11y.atspi.Cache.GetItems says of each element of `busName`,
// written into the entry `entry` gives for its path; items of another shape are skipped.
using EntryFor = std::function<CachedElement&(const std::string& path)>;
void itemsIn(GVariant* reply, const std::string& busName, const EntryFor& entry);

}  // namespace platform::lnx
