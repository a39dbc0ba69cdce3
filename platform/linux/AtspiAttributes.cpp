// Attributes of AT-SPI elements under the interface's names.

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/AXNames.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiRoles.h"
#include "platform/linux/AtspiStates.h"

namespace platform::lnx {

namespace {

// Compared whole and case-sensitive with the element's name, so a button named otherwise never
// gets the close button subrole.
constexpr const char* kCloseButtonName = "Close";
// A title bar and the box of its buttons, as GTK's header bar has them.
constexpr int kTitleBarDepth = 3;

Ref<Object> textValue(const std::string& text) { return String::create(text); }

// An empty list gives an empty array, so an element without children reads as success with nothing
// in it, not as kAXErrorNoValue.
Ref<Object> elementsValue(const std::vector<Ref<AtspiElement>>& elements) {
  Ref<Array> array = Array::createMutable(elements.size());
  for (const Ref<AtspiElement>& element : elements) array->append(element);
  return array;
}

// A progress bar's value runs from 0 to 1 whatever its toolkit's range.
ValueRange normalised(const ValueRange& range) {
  // An empty or reversed range would divide by zero or flip the sign, so it is passed on as it
  // came.
  if (range.maximum <= range.minimum) return range;
  // A value of 30 in a range of 20 to 60 becomes (30 - 20) / 40 = 0.25, with 0 and 1 as its
  // bounds.
  return {(range.current - range.minimum) / (range.maximum - range.minimum), 0.0, 1.0};
}

bool isContainer(Role role) { return role == Role::kPanel || role == Role::kFiller; }

// The attributes that are one state each.
std::optional<State> stateOf(const std::string& attribute) {
  if (attribute == kAXFocusedAttribute) return State::kFocused;
  if (attribute == kAXSelectedAttribute) return State::kSelected;
  if (attribute == kAXExpandedAttribute) return State::kExpanded;
  return std::nullopt;
}

}  // namespace

namespace {

// What of an element decides the attributes it lists, as bits.
constexpr unsigned kApplicationTrait = 1 << 0;
constexpr unsigned kWindowTrait = 1 << 1;
constexpr unsigned kButtonTrait = 1 << 2;
constexpr unsigned kValueTrait = 1 << 3;
constexpr unsigned kTextTrait = 1 << 4;
constexpr unsigned kComponentTrait = 1 << 5;
constexpr unsigned kSelectableTrait = 1 << 6;
constexpr unsigned kExpandableTrait = 1 << 7;
constexpr unsigned kEveryTrait = (1 << 8) - 1;

std::vector<const char*> namesWith(unsigned traits) {
  std::vector<const char*> names{kAXRoleAttribute,    kAXTitleAttribute,   kAXDescriptionAttribute,
                                 kAXEnabledAttribute, kAXFocusedAttribute, kAXChildrenAttribute};
  if (traits & kApplicationTrait) {
    names.insert(names.end(), {kAXWindowsAttribute, kAXFocusedWindowAttribute});
    return names;
  }
  names.push_back(kAXParentAttribute);
  if (traits & (kWindowTrait | kButtonTrait)) names.push_back(kAXSubroleAttribute);
  if (traits & (kValueTrait | kTextTrait)) names.push_back(kAXValueAttribute);
  if (traits & kValueTrait) names.insert(names.end(), {kAXMinValueAttribute, kAXMaxValueAttribute});
  if (traits & kSelectableTrait) names.push_back(kAXSelectedAttribute);
  if (traits & kExpandableTrait) names.push_back(kAXExpandedAttribute);
  if (traits & kComponentTrait) {
    names.insert(names.end(), {kAXPositionAttribute, kAXSizeAttribute});
    if (!(traits & kWindowTrait)) names.insert(names.end(), {kAXWindowAttribute, kAXTopLevelUIElementAttribute});
  }
  return names;
}

// Made once for each combination: an element's attributes are asked for at every read.
const std::vector<const char*>& namesOf(unsigned traits) {
  // The traits are the index: entry 0 has none of them, entry 63 all. The table never changes once
  // built, which is why attributeNames can hand out pointers into it.
  static const std::vector<std::vector<const char*>> all = [] {
    std::vector<std::vector<const char*>> made;
    for (unsigned traits = 0; traits <= kEveryTrait; ++traits) made.push_back(namesWith(traits));
    return made;
  }();
  return all[traits];
}

}  // namespace

AXError AtspiAccessibility::attributeNames(AtspiElement* element, const std::vector<const char*>** names) {
  static const std::vector<const char*> systemWide{kAXRoleAttribute};
  if (element->isSystemWide()) {
    *names = &systemWide;
    return kAXErrorSuccess;
  }
  Role role = Role::kInvalid;
  std::uint32_t interfaces = 0;
  if (AXError error = remote_->role(element, &role)) return error;
  if (AXError error = remote_->interfaces(element, &interfaces)) return error;
  // Whether an element can be selected or expanded stays with it; whether it is, changes.
  std::uint64_t bits = 0;
  StateSet states{remote_->states(element, &bits) ? 0 : bits};
  unsigned traits = (states.has(State::kSelectable) ? kSelectableTrait : 0) |
                    (states.has(State::kExpandable) ? kExpandableTrait : 0) |
                    (element->isApplication() ? kApplicationTrait : 0) | (isWindowRole(role) ? kWindowTrait : 0) |
                    (isButtonRole(role) ? kButtonTrait : 0) | (interfaces & kValueInterface ? kValueTrait : 0) |
                    (interfaces & kTextInterface ? kTextTrait : 0) |
                    (interfaces & kComponentInterface ? kComponentTrait : 0);
  *names = &namesOf(traits);
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::windowsOf(AtspiElement* application, std::vector<Ref<AtspiElement>>* windows) {
  std::vector<Ref<AtspiElement>> children;
  if (AXError error = remote_->children(application, &children)) return error;
  windows->clear();
  for (Ref<AtspiElement>& child : children) {
    Role role = Role::kInvalid;
    if (!remote_->role(child.get(), &role) && isWindowRole(role)) windows->push_back(std::move(child));
  }
  return kAXErrorSuccess;
}

// The nearest ancestor that is a window; none where the parents loop or go on past any
// real tree's depth before one. Every handle is held until the walk ends, so identities stay
// unique meanwhile.
AXError AtspiAccessibility::windowOf(AtspiElement* element, Ref<Object>* value) {
  constexpr std::size_t kMostAncestors = 10000;
  std::vector<Ref<AtspiElement>> held{Ref<AtspiElement>::retain(element)};
  std::unordered_set<const AtspiElement*> seen{element};
  for (AtspiElement* current = element; held.size() <= kMostAncestors;) {
    Ref<AtspiElement> ancestor;
    if (AXError error = remote_->parent(current, &ancestor)) return error;
    if (!ancestor || !seen.insert(ancestor.get()).second) break;
    Role role = Role::kInvalid;
    if (AXError error = remote_->role(ancestor.get(), &role)) return error;
    if (isWindowRole(role)) {
      *value = ancestor;
      return kAXErrorSuccess;
    }
    current = ancestor.get();
    held.push_back(std::move(ancestor));
  }
  return kAXErrorNoValue;
}

// A window's kind; a button is a close button when it is the one named so in a title bar
// the toolkit draws itself: inside panels or fillers only, a few levels below the window.
AXError AtspiAccessibility::subroleOf(AtspiElement* element, Role role, Ref<Object>* value) {
  if (isWindowRole(role)) {
    bool dialog = role == Role::kDialog || role == Role::kAlert;
    *value = Ref<Object>::retain(str(dialog ? kAXDialogSubrole : kAXStandardWindowSubrole));
    return kAXErrorSuccess;
  }
  std::string name;
  if (AXError error = remote_->name(element, &name)) return error;
  if (name != kCloseButtonName) return kAXErrorNoValue;
  Ref<AtspiElement> ancestor;
  if (AXError error = remote_->parent(element, &ancestor)) return error;
  for (int level = 0; ancestor && level < kTitleBarDepth; ++level) {
    Role ancestorRole = Role::kInvalid;
    if (AXError error = remote_->role(ancestor.get(), &ancestorRole)) return error;
    if (isWindowRole(ancestorRole)) {
      if (level == 0) break;  // directly in the window: no title bar
      *value = Ref<Object>::retain(str(kAXCloseButtonSubrole));
      return kAXErrorSuccess;
    }
    if (!isContainer(ancestorRole)) break;
    Ref<AtspiElement> next;
    if (AXError error = remote_->parent(ancestor.get(), &next)) return error;
    ancestor = std::move(next);
  }
  return kAXErrorNoValue;
}

// False has two meanings: with `error` set the list could not be read, with `error` 0 the
// attribute is not in it. Callers must tell them apart.
bool AtspiAccessibility::isListed(AtspiElement* element, const std::string& attribute, AXError* error) {
  // Every element but the system-wide one has these: no request needed to know.
  for (const char* common : {kAXRoleAttribute, kAXTitleAttribute, kAXDescriptionAttribute, kAXEnabledAttribute,
                             kAXFocusedAttribute, kAXChildrenAttribute})
    if (attribute == common && !element->isSystemWide()) {
      *error = kAXErrorSuccess;
      return true;
    }
  const std::vector<const char*>* names = nullptr;
  if ((*error = attributeNames(element, &names))) return false;
  return std::any_of(names->begin(), names->end(), [&](const char* name) { return attribute == name; });
}

AXError AtspiAccessibility::readAttribute(AtspiElement* element, const std::string& attribute, Ref<Object>* value) {
  AXError error = kAXErrorSuccess;
  if (!isListed(element, attribute, &error)) return error ? error : kAXErrorAttributeUnsupported;
  if (element->isSystemWide()) {
    *value = Ref<Object>::retain(str(kAXSystemWideRole));
    return kAXErrorSuccess;
  }
  // The role is read once in an element's life, and only for the attributes that need it.
  Role role = Role::kInvalid;
  bool needsRole = attribute == kAXRoleAttribute || attribute == kAXSubroleAttribute ||
                   attribute == kAXValueAttribute || attribute == kAXMinValueAttribute ||
                   attribute == kAXMaxValueAttribute;
  if (needsRole && (error = remote_->role(element, &role))) return error;
  if (attribute == kAXRoleAttribute) {
    *value = Ref<Object>::retain(str(axRoleOf(role)));
    return kAXErrorSuccess;
  }
  if (attribute == kAXSubroleAttribute) return subroleOf(element, role, value);
  if (attribute == kAXTitleAttribute || attribute == kAXDescriptionAttribute) {
    std::string text;
    AXError error =
        attribute == kAXTitleAttribute ? remote_->name(element, &text) : remote_->description(element, &text);
    if (!error) *value = textValue(text);
    return error;
  }
  if (std::optional<State> state = stateOf(attribute); state || attribute == kAXEnabledAttribute) {
    std::uint64_t bits = 0;
    if (AXError error = remote_->states(element, &bits)) return error;
    StateSet states{bits};
    *value = Ref<Object>::retain(Number::boolean(state ? states.has(*state) : states.enabled()));
    return kAXErrorSuccess;
  }
  // An element's children are read without its other fields: a walk down to a few elements
  // reads them at each step on its way.
  if (attribute == kAXChildrenAttribute || attribute == kAXWindowsAttribute) {
    std::vector<Ref<AtspiElement>> elements;
    AXError error =
        attribute == kAXChildrenAttribute ? remote_->children(element, &elements) : windowsOf(element, &elements);
    if (!error) *value = elementsValue(elements);
    return error;
  }
  return readByInterfaces(element, attribute, role, value);
}

AXError AtspiAccessibility::readByInterfaces(AtspiElement* element, const std::string& attribute, Role role,
                                             Ref<Object>* value) {
  std::uint32_t interfaces = 0;
  if (AXError error = remote_->interfaces(element, &interfaces)) return error;
  if (attribute == kAXValueAttribute && !(interfaces & kValueInterface)) {
    std::string text;
    AXError error = remote_->text(element, &text);
    if (!error) *value = textValue(text);
    return error;
  }
  if (attribute == kAXValueAttribute || attribute == kAXMinValueAttribute || attribute == kAXMaxValueAttribute) {
    ValueRange range;
    if (AXError error = remote_->valueRange(element, &range)) return error;
    if (isProgressRole(role)) range = normalised(range);
    *value = Number::floating(attribute == kAXValueAttribute      ? range.current
                              : attribute == kAXMinValueAttribute ? range.minimum
                                                                  : range.maximum);
    return kAXErrorSuccess;
  }
  if (attribute == kAXFocusedWindowAttribute) {
    std::vector<Ref<AtspiElement>> windows;
    if (AXError error = windowsOf(element, &windows)) return error;
    for (const Ref<AtspiElement>& window : windows) {
      std::uint64_t states = 0;
      if (!remote_->states(window.get(), &states) && StateSet(states).has(State::kActive)) {
        *value = window;
        return kAXErrorSuccess;
      }
    }
    return kAXErrorNoValue;
  }
  if (attribute == kAXParentAttribute) {
    Ref<AtspiElement> parent;
    if (AXError error = remote_->parent(element, &parent)) return error;
    if (!parent) return kAXErrorNoValue;
    *value = parent;
    return kAXErrorSuccess;
  }
  if (attribute == kAXPositionAttribute || attribute == kAXSizeAttribute) {
    CGRect extents;
    if (AXError error = remote_->extents(element, &extents)) return error;
    *value = attribute == kAXPositionAttribute ? AXValueCreate(extents.origin) : AXValueCreate(extents.size);
    return kAXErrorSuccess;
  }
  return windowOf(element, value);  // AXWindow and AXTopLevelUIElement
}

// On success the caller owns the reference put in `out`; on failure `out` is not written.
AXError AtspiAccessibility::copyAttributeValue(Element* element, const String* attribute, Object** out) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  Ref<Object> value;
  if ((error = readAttribute(remote, attribute->text(), &value))) return error;
  *out = value.leak();
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::copyAttributeNames(Element* element, Array** out) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  const std::vector<const char*>* names = nullptr;
  if ((error = attributeNames(remote, &names))) return error;
  Ref<Array> array = Array::createMutable(names->size());
  for (const char* name : *names) array->append(Ref<Object>::retain(str(name)));
  *out = array.leak();
  return kAXErrorSuccess;
}

// The results keep the order and number of the names asked for, so a caller can match them by
// index. A failed one leaves its error code as an AXValue in its place: a title and an unlisted
// name give the title, then kAXErrorAttributeUnsupported. An item that is not a string counts as
// kAXErrorIllegalArgument.
AXError AtspiAccessibility::copyMultipleAttributeValues(Element* element, const Array* attributes,
                                                        std::uint32_t options, Array** out) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  Ref<Array> values = Array::createMutable(attributes->count());
  for (const Ref<Object>& item : attributes->items()) {
    const String* name = as<String>(item.get());
    Ref<Object> value;
    AXError failed = name ? readAttribute(remote, name->text(), &value) : kAXErrorIllegalArgument;
    // With this option the values read so far are dropped and `out` is not written.
    if (failed && (options & kAXCopyMultipleAttributeOptionStopOnError)) return failed;
    values->append(failed ? Ref<Object>(AXValueCreate(failed)) : std::move(value));
  }
  *out = values.leak();
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::getAttributeValueCount(Element* element, const String* attribute, std::int64_t* count) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  // Children are counted without making a handle for each.
  if (attribute->text() == kAXChildrenAttribute && !remote->isSystemWide()) return remote_->childCount(remote, count);
  Ref<Object> value;
  if ((error = readAttribute(remote, attribute->text(), &value))) return error;
  const Array* array = as<Array>(value.get());
  // Only arrays have a count: asking for that of a title, say, is an illegal argument.
  if (!array) return kAXErrorIllegalArgument;
  *count = static_cast<std::int64_t>(array->count());
  return kAXErrorSuccess;
}

// An attribute the element does not list is an error here, while a listed one that cannot be set
// succeeds with false.
AXError AtspiAccessibility::isAttributeSettable(Element* element, const String* attribute, bool* settable) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  std::uint32_t interfaces = 0;
  if (!isListed(remote, attribute->text(), &error)) return error ? error : kAXErrorAttributeUnsupported;
  // The system-wide element is not asked for interfaces; its `interfaces` stay 0.
  if (!remote->isSystemWide() && (error = remote_->interfaces(remote, &interfaces))) return error;
  *settable = attribute->text() == kAXValueAttribute && !remote->isSystemWide() &&
              (interfaces & (kValueInterface | kEditableTextInterface));
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::setAttributeValue(Element* element, const String* attribute, const Object* value) {
  bool settable = false;
  // This also checks the element and the name, so past the next line the attribute is known to be
  // the value and the element a remote one.
  if (AXError error = isAttributeSettable(element, attribute, &settable)) return error;
  if (!settable) return kAXErrorAttributeUnsupported;
  AtspiElement* remote = asAtspi(element);
  std::uint32_t interfaces = 0;
  if (AXError error = remote_->interfaces(remote, &interfaces)) return error;
  // The value interface goes before text, so an element with both takes a number and refuses a
  // string.
  if (interfaces & kValueInterface) {
    const Number* number = asNumber(value);
    if (!number) return kAXErrorIllegalArgument;
    return remote_->setCurrentValue(remote, number->doubleValue());
  }
  const String* text = as<String>(value);
  if (!text) return kAXErrorIllegalArgument;
  return remote_->setText(remote, text->text());
}

}  // namespace platform::lnx
