#include "platform/linux/AtspiCachedFields.h"

#include <utility>

#include "platform/linux/AtspiReplies.h"

namespace platform::lnx {

namespace {

VariantHandle firstOf(GVariant* reply) { return VariantHandle(g_variant_get_child_value(reply, 0)); }

template <class T>
void storeHeld(std::optional<T>& field, const std::optional<T>& answer) {
  if (answer) field = answer;
}

}  // namespace

std::uint32_t heldFields(const CachedElement& element) {
  const std::pair<bool, std::uint32_t> fields[] = {{bool(element.role), kRoleField},
                                                   {bool(element.name), kNameField},
                                                   {bool(element.description), kDescriptionField},
                                                   {bool(element.states), kStatesField},
                                                   {bool(element.parent), kParentField},
                                                   {bool(element.children), kChildrenField},
                                                   {bool(element.range), kRangeField},
                                                   {bool(element.text), kTextField},
                                                   {bool(element.interfaces), kInterfacesField},
                                                   {bool(element.childCount), kChildCountField}};
  std::uint32_t held = 0;
  for (const auto& [holds, field] : fields)
    if (holds) held |= field;
  return held;
}

CachedElement accessiblePropertiesReply(GVariant* reply) {
  VariantHandle properties = firstOf(reply);
  CachedElement answer;
  if (VariantHandle name{g_variant_lookup_value(properties.get(), "Name", G_VARIANT_TYPE_STRING)})
    answer.name = g_variant_get_string(name.get(), nullptr);
  if (VariantHandle description{g_variant_lookup_value(properties.get(), "Description", G_VARIANT_TYPE_STRING)})
    answer.description = g_variant_get_string(description.get(), nullptr);
  if (VariantHandle parent{g_variant_lookup_value(properties.get(), "Parent", G_VARIANT_TYPE("(so)"))})
    answer.parent = referenceIn(parent.get());
  if (VariantHandle count{g_variant_lookup_value(properties.get(), "ChildCount", G_VARIANT_TYPE_INT32)})
    answer.childCount = g_variant_get_int32(count.get());
  return answer;
}

CachedElement roleReply(GVariant* reply) {
  std::uint32_t role = 0;
  g_variant_get(reply, "(u)", &role);
  CachedElement answer;
  answer.role = role;
  return answer;
}

CachedElement stateReply(GVariant* reply) {
  std::uint64_t states = statesIn(firstOf(reply).get());
  CachedElement answer;
  if (!isStateOfGone(states)) answer.states = states;
  return answer;
}

CachedElement interfacesReply(GVariant* reply) {
  CachedElement answer;
  answer.interfaces = interfacesIn(firstOf(reply).get());
  return answer;
}

CachedElement valueReply(GVariant* reply) {
  CachedElement answer;
  answer.range = rangeIn(firstOf(reply).get());
  return answer;
}

CachedElement textReply(GVariant* reply) {
  std::string text = textIn(reply);
  CachedElement answer;
  if (!text.empty()) answer.text = std::move(text);
  return answer;
}

void store(CachedElement& element, const CachedElement& answer) {
  storeHeld(element.role, answer.role);
  storeHeld(element.interfaces, answer.interfaces);
  storeHeld(element.name, answer.name);
  storeHeld(element.description, answer.description);
  storeHeld(element.text, answer.text);
  storeHeld(element.states, answer.states);
  storeHeld(element.parent, answer.parent);
  storeHeld(element.childCount, answer.childCount);
  storeHeld(element.children, answer.children);
  storeHeld(element.range, answer.range);
}

}  // namespace platform::lnx
