// What the bus's events mean for the cache. Runs on the bus's own thread: plain data only.

#include <cstring>
#include <iterator>

#include "platform/linux/AtspiCache.h"
#include "platform/linux/AtspiReplies.h"

namespace platform::lnx {

const char* const kCacheEventTypes[6] = {"object:children-changed", "object:property-change", "object:state-changed",
                                         "object:text-changed", "window:destroy", "window:create"};

namespace {

constexpr struct {
  const char* property;
  std::uint32_t fields;
} kProperties[] = {
    {"accessible-name", kNameField},   {"accessible-description", kDescriptionField},
    {"accessible-value", kRangeField}, {"accessible-parent", kParentField},
    {"accessible-role", kRoleField},
};

// The (so) reference at `index` of a tuple, or false.
bool referenceAt(GVariant* tuple, gsize index, RemoteReference* reference) {
  if (!g_variant_is_container(tuple) || g_variant_n_children(tuple) <= index) return false;
  VariantHandle child(g_variant_get_child_value(tuple, index));
  if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_VARIANT)) child.reset(g_variant_get_variant(child.get()));
  if (!g_variant_is_of_type(child.get(), G_VARIANT_TYPE("(so)"))) return false;
  const gchar* busName = nullptr;
  const gchar* path = nullptr;
  g_variant_get(child.get(), "(&s&o)", &busName, &path);
  *reference = {busName, path};
  return true;
}

// The states by their names in events, in the order of their bits on the bus.
constexpr const char* kStateNames[] = {
    "invalid",         "active",
    "armed",           "busy",
    "checked",         "collapsed",
    "defunct",         "editable",
    "enabled",         "expandable",
    "expanded",        "focusable",
    "focused",         "has-tooltip",
    "horizontal",      "iconified",
    "modal",           "multi-line",
    "multiselectable", "opaque",
    "pressed",         "resizable",
    "selectable",      "selected",
    "sensitive",       "showing",
    "single-line",     "stale",
    "transient",       "vertical",
    "visible",         "manages-descendants",
    "indeterminate",   "required",
    "truncated",       "animated",
    "invalid-entry",   "supports-autocompletion",
    "selectable-text", "is-default",
    "visited",         "checkable",
    "has-popup",       "read-only",
};

// What a state event says changed; none for a state it does not name.
std::optional<CacheChange::StateEdit> stateEditOf(const std::string& detail, gint32 on) {
  for (int bit = 1; bit < static_cast<int>(std::size(kStateNames)); ++bit)
    if (detail == kStateNames[bit]) {
      const std::uint64_t state = std::uint64_t{1} << bit;
      return on ? CacheChange::StateEdit{state, 0} : CacheChange::StateEdit{0, state};
    }
  return std::nullopt;
}

// A flood of one text's changes may not grow the one change it merges into: past this many
// edits, the text is read anew. A label's new text comes as two (a deletion, an insertion).
constexpr std::size_t kMostMergedEdits = 8;

// The string an event carries as its data, or none.
std::optional<std::string> stringIn(GVariant* body) {
  VariantHandle data = eventDataIn(body);
  if (!data || !g_variant_is_of_type(data.get(), G_VARIANT_TYPE_STRING)) return std::nullopt;
  return g_variant_get_string(data.get(), nullptr);
}

// What a text event says was inserted or deleted; none when it does not say.
std::optional<TextEdit> textEditOf(GVariant* body, const std::string& detail, gint32 offset) {
  bool insert = detail.rfind("insert", 0) == 0;
  if (!insert && detail.rfind("delete", 0) != 0) return std::nullopt;
  VariantHandle length(g_variant_get_child_value(body, 2));
  std::optional<std::string> text = stringIn(body);
  if (!g_variant_is_of_type(length.get(), G_VARIANT_TYPE_INT32) || !text) return std::nullopt;
  return TextEdit{insert, offset, g_variant_get_int32(length.get()), std::move(*text)};
}

}  // namespace

void merge(CacheChange& earlier, const CacheChange& later) {
  if (later.fields & kTextField) {
    if (!(earlier.fields & kTextField))
      earlier.edits = later.edits;
    else if (earlier.edits.empty() || later.edits.empty() ||
             earlier.edits.size() + later.edits.size() > kMostMergedEdits)
      earlier.edits.clear();
    else
      earlier.edits.insert(earlier.edits.end(), later.edits.begin(), later.edits.end());
  }
  if (later.fields & kNameField) earlier.name = later.name;
  if (later.fields & kStatesField) {
    if (!(earlier.fields & kStatesField))
      earlier.state = later.state;
    else if (earlier.state && later.state)
      earlier.state = CacheChange::StateEdit{(earlier.state->on & ~later.state->off) | later.state->on,
                                             (earlier.state->off & ~later.state->on) | later.state->off};
    else
      earlier.state.reset();
  }
  earlier.fields |= later.fields;
}

std::optional<std::string> editedText(const std::string& text, const TextEdit& edit) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ||
      !g_utf8_validate(edit.text.data(), static_cast<gssize>(edit.text.size()), nullptr))
    return std::nullopt;
  const glong characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
  if (edit.offset < 0 || edit.offset > characters ||
      g_utf8_strlen(edit.text.data(), static_cast<gssize>(edit.text.size())) != edit.length)
    return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(g_utf8_offset_to_pointer(text.data(), edit.offset) - text.data());
  if (edit.insert) return text.substr(0, at) + edit.text + text.substr(at);
  // A deletion of other characters than the ones known means the text known is not the one changed.
  if (text.compare(at, edit.text.size(), edit.text) != 0) return std::nullopt;
  return text.substr(0, at) + text.substr(at + edit.text.size());
}

namespace {

// The application's own cache: an element (re)entering it is read anew, and so are its parent's
// children.
bool cacheChangesOf(const char* member, GVariant* body, std::vector<CacheChange>* changes) {
  RemoteReference reference;
  if (!body || !g_variant_is_container(body) || g_variant_n_children(body) < 1) return false;
  if (std::strcmp(member, "RemoveAccessible") == 0) {
    if (!referenceAt(body, 0, &reference)) return false;
    changes->push_back({CacheChange::kGone, reference.busName, reference.path, 0});
    return true;
  }
  VariantHandle item(g_variant_get_child_value(body, 0));
  if (std::strcmp(member, "AddAccessible") != 0 || !referenceAt(item.get(), 0, &reference)) return false;
  changes->push_back({CacheChange::kFields, reference.busName, reference.path, kEveryField});
  if (referenceAt(item.get(), 2, &reference))
    changes->push_back({CacheChange::kFields, reference.busName, reference.path, kChildrenField});
  return true;
}

bool windowChangesOf(const char* member, const char* sender, const char* path, std::vector<CacheChange>* changes) {
  if (std::strcmp(member, "Create") == 0) {
    changes->push_back({CacheChange::kShown, sender, path, 0});
    return true;
  }
  if (std::strcmp(member, "Destroy") != 0) return false;
  changes->push_back({CacheChange::kWindowGone, sender, path, 0});
  return true;
}

bool objectChangesOf(const char* member, const char* sender, const char* path, GVariant* body,
                     const std::string& registryName, std::vector<CacheChange>* changes) {
  std::string detail;
  gint32 detail1 = 0;
  if (!eventDetailIn(body, &detail, &detail1)) return false;
  if (std::strcmp(member, "ChildrenChanged") == 0) {
    RemoteReference reference;
    bool hasChild = referenceAt(body, 3, &reference);
    if (sender == registryName) {
      // The desktop's: an application that left takes everything known of it along.
      if (detail == "remove" && hasChild) changes->push_back({CacheChange::kApplicationGone, reference.busName, "", 0});
      return hasChild;
    }
    changes->push_back({CacheChange::kFields, sender, path, kChildrenField});
    if (hasChild) changes->push_back({CacheChange::kFields, reference.busName, reference.path, kParentField});
    return true;
  }
  if (std::strcmp(member, "StateChanged") == 0) {
    if (detail == "defunct" && detail1 == 1)
      changes->push_back({CacheChange::kGone, sender, path, 0});
    else
      changes->push_back(
          {CacheChange::kFields, sender, path, kStatesField, {}, std::nullopt, stateEditOf(detail, detail1)});
    return true;
  }
  if (std::strcmp(member, "TextChanged") == 0) {
    std::optional<TextEdit> edit = textEditOf(body, detail, detail1);
    changes->push_back({CacheChange::kFields, sender, path, kTextField,
                        edit ? std::vector<TextEdit>{std::move(*edit)} : std::vector<TextEdit>{}});
    return true;
  }
  if (std::strcmp(member, "PropertyChange") == 0) {
    for (const auto& property : kProperties)
      if (detail == property.property) {
        // A new name comes with its event: kept, not read anew. (A new role comes numbered as
        // ATK numbers roles, not as the bus does.)
        changes->push_back({CacheChange::kFields, sender, path, property.fields, {},
                            property.fields == kNameField ? stringIn(body) : std::nullopt});
        return true;
      }
  }
  return false;
}

}  // namespace

bool changesOf(GDBusMessage* message, const std::string& registryName, std::vector<CacheChange>* changes) {
  const char* interface = g_dbus_message_get_interface(message);
  const char* member = g_dbus_message_get_member(message);
  const char* sender = g_dbus_message_get_sender(message);
  const char* path = g_dbus_message_get_path(message);
  if (!interface || !member || !sender || !path) return false;
  GVariant* body = g_dbus_message_get_body(message);
  if (std::strcmp(interface, "org.a11y.atspi.Cache") == 0) return cacheChangesOf(member, body, changes);
  if (std::strcmp(interface, "org.a11y.atspi.Event.Window") == 0)
    return windowChangesOf(member, sender, path, changes);
  if (std::strcmp(interface, "org.a11y.atspi.Event.Object") == 0)
    return objectChangesOf(member, sender, path, body, registryName, changes);
  return false;
}

}  // namespace platform::lnx
