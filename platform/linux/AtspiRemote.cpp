#include "platform/linux/AtspiRemote.h"

#include <cmath>
#include <cstring>

#include "platform/linux/AtspiCache.h"
#include "platform/linux/AtspiCachedFields.h"
#include "platform/linux/AtspiProperties.h"
#include "platform/linux/AtspiReplies.h"
#include "platform/linux/AtspiRoles.h"

namespace platform::lnx {

namespace {

// What its toolkit may change without a word: fetched once per snapshot and walk, into
// `kept` (null outside them, and with the cache off, when it is fetched every time).
template <class T, class Fetch>
AXError readFresh(std::optional<T>* kept, T* out, Fetch fetch) {
  // An outer null means there is nowhere to keep the value; an empty optional means it was not
  // fetched yet in this snapshot. A failure is not stored, so the next read asks again.
  if (kept && *kept) {
    *out = **kept;
    return kAXErrorSuccess;
  }
  AXError error = fetch(out);
  if (!error && kept) *kept = *out;
  return error;
}

}  // namespace

AtspiRemote::AtspiRemote(AtspiBus& bus, ElementTable& table)
    : bus_(bus),
      table_(table),
      cache_(AtspiCache::createUnlessOff(bus)),
      direct_(std::make_unique<AtspiRemoteDirect>(bus)) {}

// Defined here, where AtspiCache is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
AtspiRemote::~AtspiRemote() = default;

void AtspiRemote::replaceBus(const std::function<void()>& adopt) {
  cache_.reset();
  direct_.reset();
  pids_.clear();
  toolkits_.clear();
  adopt();
  cache_ = AtspiCache::createUnlessOff(bus_);
  direct_ = std::make_unique<AtspiRemoteDirect>(bus_);
}

int AtspiRemote::timeoutMs(const AtspiElement* element) const {
  float seconds = element ? element->timeout : 0;
  // Without a timeout of its own, an element has the one set on its application's element.
  if (seconds <= 0 && element && !element->isSystemWide())
    if (const AtspiElement* application = table_.find(element->busName(), kRootPath)) seconds = application->timeout;
  return static_cast<int>(std::ceil((seconds > 0 ? seconds : systemTimeout) * 1000.0f));
}

int AtspiRemote::timeoutMsOf(const std::string& busName) const { return timeoutMs(table_.find(busName, kRootPath)); }

// Passes the error through unchanged. The first time a request finds the element invalid, its
// handle is marked in the table and its cache entry is dropped, so later reads fail before any
// request is made. Code that talks to the bus without call or property has to call this itself, as
// valueRange does.
AXError AtspiRemote::settle(AtspiElement* element, AXError error) {
  if (error == kAXErrorInvalidUIElement && !element->isGone()) {
    table_.markGone(element);
    if (cache_) cache_->forget(element->busName(), element->path());
  }
  return error;
}

AXError AtspiRemote::call(AtspiElement* element, const char* interface, const char* method, GVariant* parameters,
                          const char* replyType, VariantHandle* reply) {
  if (element->isGone()) {
    // The parameters may still be a floating reference that nobody owns. Sinking it and then
    // releasing it frees them here, since they will not be handed to the bus.
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return kAXErrorInvalidUIElement;
  }
  return settle(element, bus_.call(element->busName(), element->path(), interface, method, parameters, replyType,
                                   timeoutMs(element), reply));
}

AXError AtspiRemote::property(AtspiElement* element, const char* interface, const char* name, const char* type,
                              VariantHandle* value) {
  if (element->isGone()) return kAXErrorInvalidUIElement;
  return settle(
      element, bus_.getProperty(element->busName(), element->path(), interface, name, type, timeoutMs(element), value));
}

// With the cache on, a read is answered from what is kept, after a first fetch of the
// element's basic fields when `basic`; what a request answers is kept unless an event made it
// old while it was on its way.
template <class T>
AXError AtspiRemote::readThrough(AtspiElement* element, std::optional<T> CachedElement::*field, bool basic, T* out,
                                 const std::function<AXError(T*)>& fetch) {
  // Without the cache the fetch runs directly, and call or property makes the check for a gone
  // element. With it the check has to come first, or a kept value could be returned for an element
  // that no longer exists.
  if (!keeps(element)) return fetch(out);
  if (element->isGone()) return kAXErrorInvalidUIElement;
  const std::string& busName = element->busName();
  const std::string& path = element->path();
  // A missing role stands for basic fields that were not fetched yet. Failures of the first fetch
  // other than a timeout are passed over, because it reports the first failure among several
  // fields: a failed description must not stop a read of the name, which then makes its own
  // request below.
  if (basic && !cache_->entry(busName, path).role) {
    // An application that does not answer is told at once, not after a second wait.
    if (fetchFirst(element) == kAXErrorCannotComplete) return kAXErrorCannotComplete;
  }
  // The entry is looked up again because fetchFirst may have filled the field in the meantime.
  if (const std::optional<T>& kept = cache_->entry(busName, path).*field) {
    *out = *kept;
    return kAXErrorSuccess;
  }
  // The ticket must be taken before the request goes out. If an event outdates the element while
  // the reply is on its way, entryIfCurrent gives null and the value is not kept, though the
  // caller still receives it. A ticket taken after the fetch would miss such an event and let an
  // old value stay.
  AtspiCache::Ticket ticket = cache_->ticket(busName, path);
  AXError error = fetch(out);
  if (!error)
    if (CachedElement* current = cache_->entryIfCurrent(busName, path, ticket)) current->*field = *out;
  return error;
}

AXError AtspiRemote::role(AtspiElement* element, Role* role) {
  std::uint32_t number = 0;
  AXError error = readThrough<std::uint32_t>(element, &CachedElement::role, true, &number, [&](std::uint32_t* out) {
    if (!element->role || keeps(element)) {
      VariantHandle reply;
      if (AXError error = call(element, kAccessibleInterface, "GetRole", nullptr, "(u)", &reply)) return error;
      element->role = roleReply(reply.get()).role;
    }
    *out = *element->role;
    return kAXErrorSuccess;
  });
  if (!error) *role = roleFromBus(number);
  return error;
}

AXError AtspiRemote::interfaces(AtspiElement* element, std::uint32_t* interfaces) {
  return readThrough<std::uint32_t>(element, &CachedElement::interfaces, true, interfaces, [&](std::uint32_t* out) {
    if (!element->interfaces || keeps(element)) {
      VariantHandle reply;
      if (AXError error = call(element, kAccessibleInterface, "GetInterfaces", nullptr, "(as)", &reply)) return error;
      element->interfaces = interfacesReply(reply.get()).interfaces;
    }
    *out = *element->interfaces;
    return kAXErrorSuccess;
  });
}

AXError AtspiRemote::name(AtspiElement* element, std::string* name) {
  auto fetch = [&](std::string* out) {
    VariantHandle value;
    if (AXError error = property(element, kAccessibleInterface, "Name", "s", &value)) return error;
    *out = g_variant_get_string(value.get(), nullptr);
    return kAXErrorSuccess;
  };
  // A title its toolkit changes without a word is read afresh, once per snapshot.
  Role kind = Role::kInvalid;
  if (keeps(element) && !toolkitOf(element->busName(), timeoutMs(element)).announcesTitles && !role(element, &kind) &&
      isWindowRole(kind)) {
    AtspiCache::Fresh* fresh = cache_->fresh(element->busName(), element->path());
    if (fresh && fresh->name) {
      *name = *fresh->name;
      return kAXErrorSuccess;
    }
    AXError error = fetch(name);
    if (!error && fresh) fresh->name = *name;
    return error;
  }
  return readThrough<std::string>(element, &CachedElement::name, true, name, fetch);
}

AXError AtspiRemote::description(AtspiElement* element, std::string* description) {
  return readThrough<std::string>(element, &CachedElement::description, true, description, [&](std::string* out) {
    VariantHandle value;
    if (AXError error = property(element, kAccessibleInterface, "Description", "s", &value)) return error;
    *out = g_variant_get_string(value.get(), nullptr);
    return kAXErrorSuccess;
  });
}

Ref<AtspiElement> AtspiRemote::elementOf(GVariant* reference) { return elementOf(referenceIn(reference)); }

Ref<AtspiElement> AtspiRemote::elementOf(const RemoteReference& reference) {
  // An empty bus name is how referenceIn reports the null reference.
  if (reference.busName.empty()) return nullptr;
  return table_.copyElement(reference.busName, reference.path);
}

AXError AtspiRemote::children(AtspiElement* element, std::vector<Ref<AtspiElement>>* children) {
  std::vector<RemoteReference> references;
  const ToolkitTraits& toolkit = toolkitOf(element->busName(), timeoutMs(element));
  // An element known to have no children needs no request for them. Its count is not asked
  // for: that is a request too, and the children's one answers it.
  if (keeps(element) && toolkit.announcesChildren && !element->isApplication()) {
    CachedElement& kept = cache_->entry(element->busName(), element->path());
    if (!kept.children && kept.childCount == 0) kept.children.emplace();
  }
  auto fetch = [&](std::vector<RemoteReference>* out) {
    VariantHandle reply;
    if (AXError error = call(element, kAccessibleInterface, "GetChildren", nullptr, "(a(so))", &reply)) return error;
    *out = referencesIn(VariantHandle(g_variant_get_child_value(reply.get(), 0)).get());
    return kAXErrorSuccess;
  };
  AXError error = kAXErrorSuccess;
  // Children their toolkit gives without a word are read afresh, once per snapshot.
  if (keeps(element) && (!toolkit.announcesChildren || (element->isApplication() && !toolkit.announcesWindows))) {
    AtspiCache::Fresh* fresh = cache_->fresh(element->busName(), element->path());
    error = readFresh(fresh ? &fresh->children : nullptr, &references, fetch);
  } else {
    error = readThrough<std::vector<RemoteReference>>(element, &CachedElement::children, false, &references, fetch);
  }
  if (error) return error;
  children->clear();
  for (const RemoteReference& reference : references) children->push_back(elementOf(reference));
  return kAXErrorSuccess;
}

AXError AtspiRemote::childCount(AtspiElement* element, std::int64_t* count) {
  return readThrough<std::int64_t>(element, &CachedElement::childCount, true, count, [&](std::int64_t* out) {
    VariantHandle value;
    if (AXError error = property(element, kAccessibleInterface, "ChildCount", "i", &value)) return error;
    *out = g_variant_get_int32(value.get());
    return kAXErrorSuccess;
  });
}

AXError AtspiRemote::parent(AtspiElement* element, Ref<AtspiElement>* parent) {
  // Cleared first, so that an application, a failure and an element without a parent all leave
  // null; the error tells a failure from the other two.
  parent->reset();
  if (element->isApplication()) return kAXErrorSuccess;
  RemoteReference reference;
  AXError error =
      readThrough<RemoteReference>(element, &CachedElement::parent, true, &reference, [&](RemoteReference* out) {
        VariantHandle value;
        if (AXError error = property(element, kAccessibleInterface, "Parent", "(so)", &value)) return error;
        *out = referenceIn(value.get());
        return kAXErrorSuccess;
      });
  // The desktop is no element of this interface: an application's parent is none.
  if (!error && reference.busName != bus_.registryName()) *parent = elementOf(reference);
  return error;
}

AXError AtspiRemote::states(AtspiElement* element, std::uint64_t* states) {
  return readThrough<std::uint64_t>(element, &CachedElement::states, true, states, [&](std::uint64_t* out) {
    VariantHandle reply;
    if (AXError error = call(element, kAccessibleInterface, "GetState", nullptr, "(au)", &reply)) return error;
    std::optional<std::uint64_t> read = stateReply(reply.get()).states;
    if (!read) return settle(element, kAXErrorInvalidUIElement);
    *out = *read;
    return kAXErrorSuccess;
  });
}

AXError AtspiRemote::extents(AtspiElement* element, CGRect* extents) {
  // Extents are kept for one snapshot at most, in the Fresh record, and not in the lasting cache
  // entry.
  AtspiCache::Fresh* fresh = keeps(element) ? cache_->fresh(element->busName(), element->path()) : nullptr;
  return readFresh(fresh ? &fresh->extents : nullptr, extents, [&](CGRect* out) {
    VariantHandle reply;
    // The 0 asks for screen coordinates, as it does in elementAtPoint, so a point taken from these
    // extents can be passed there.
    if (AXError error =
            call(element, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))", &reply))
      return error;
    *out = extentsIn(reply.get());
    return kAXErrorSuccess;
  });
}

AXError AtspiRemote::valueRange(AtspiElement* element, ValueRange* range) {
  auto fetch = [&](ValueRange* out) {
    if (element->isGone()) return kAXErrorInvalidUIElement;
    AXError error = kAXErrorFailure;
    AtspiBatch batch(bus_);
    addAllProperties(batch, element->busName(), element->path(), kValueProperties,
                     !toolkitOf(element->busName(), timeoutMs(element)).answersGetAll, timeoutMs(element),
                     [&](AXError answered, GVariant* reply) {
                       error = answered;
                       if (!answered) *out = *valueReply(reply).range;
                     });
    batch.run();
    return settle(element, error);
  };
  if (keeps(element) && !toolkitOf(element->busName(), timeoutMs(element)).announcesValues) {
    AtspiCache::Fresh* fresh = cache_->fresh(element->busName(), element->path());
    return readFresh(fresh ? &fresh->range : nullptr, range, fetch);
  }
  return readThrough<ValueRange>(element, &CachedElement::range, false, range, fetch);
}

AXError AtspiRemote::text(AtspiElement* element, std::string* text) {
  return readThrough<std::string>(element, &CachedElement::text, false, text,
                                  [&](std::string* out) { return fetchText(element, out); });
}

AXError AtspiRemote::fetchText(AtspiElement* element, std::string* text) {
  VariantHandle reply;
  // An end offset of -1 asks for the text up to its end.
  if (AXError error = call(element, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)", &reply))
    return error;
  *text = textIn(reply.get());
  // An empty answer is not trusted until CharacterCount confirms it. If the count is 12, the
  // second request asks for 0 to 12; if it is 0, the empty text is returned as a success. A
  // failure to read the count fails the whole read, so the doubtful empty text is not cached.
  if (!text->empty()) return kAXErrorSuccess;
  // Some toolkits answer the whole text only when asked for its length in characters.
  VariantHandle count;
  if (AXError error = property(element, "org.a11y.atspi.Text", "CharacterCount", "i", &count)) return error;
  gint32 length = g_variant_get_int32(count.get());
  if (length <= 0) return kAXErrorSuccess;
  if (AXError error = call(element, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, length), "(s)", &reply))
    return error;
  *text = textIn(reply.get());
  return kAXErrorSuccess;
}

AXError AtspiRemote::setCurrentValue(AtspiElement* element, double value) {
  VariantHandle reply;
  // Value has no setter of its own here: the new number is boxed in a variant and sent through the
  // standard Properties interface, whose reply is empty.
  return call(element, "org.freedesktop.DBus.Properties", "Set",
              g_variant_new("(ssv)", "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double(value)), "()",
              &reply);
}

AXError AtspiRemote::setText(AtspiElement* element, const std::string& text) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.EditableText", "SetTextContents",
                           g_variant_new("(s)", text.c_str()), "(b)", &reply))
    return error;
  // There are two ways to fail: the request itself, returned above with its own error, and an
  // application that answers but declines, reported as kAXErrorCannotComplete.
  gboolean done = FALSE;
  g_variant_get(reply.get(), "(b)", &done);
  return done ? kAXErrorSuccess : kAXErrorCannotComplete;
}

// GTK offers no actions of an element that is not sensitive, and tells of no change when a
// menu's item becomes sensitive: actions are read afresh, once per snapshot.
AXError AtspiRemote::actions(AtspiElement* element, std::vector<RemoteAction>* actions) {
  AtspiCache::Fresh* fresh = keeps(element) ? cache_->fresh(element->busName(), element->path()) : nullptr;
  // The position of an action in this list is the index that doAction takes, so the order of the
  // reply must be kept.
  return readFresh(fresh ? &fresh->actions : nullptr, actions, [&](std::vector<RemoteAction>* out) {
    VariantHandle reply;
    if (AXError error = call(element, "org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))", &reply)) return error;
    *out = actionsIn(VariantHandle(g_variant_get_child_value(reply.get(), 0)).get());
    return kAXErrorSuccess;
  });
}

AXError AtspiRemote::doAction(AtspiElement* element, int index) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", index), "(b)", &reply))
    return error;
  // As in setText, a reply of false becomes kAXErrorCannotComplete.
  gboolean done = FALSE;
  g_variant_get(reply.get(), "(b)", &done);
  return done ? kAXErrorSuccess : kAXErrorCannotComplete;
}

// Success with a null element means that the application answered with the null reference: nothing
// was found at that point.
AXError AtspiRemote::elementAtPoint(AtspiElement* element, int x, int y, Ref<AtspiElement>* found) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.Component", "GetAccessibleAtPoint",
                           g_variant_new("(iiu)", x, y, 0u), "((so))", &reply))
    return error;
  *found = elementOf(VariantHandle(g_variant_get_child_value(reply.get(), 0)).get());
  return kAXErrorSuccess;
}

AXError AtspiRemote::pidOf(const std::string& busName, pid_t* pid) {
  if (auto known = pids_.find(busName); known != pids_.end()) {
    *pid = known->second;
    return kAXErrorSuccess;
  }
  VariantHandle reply;
  // The bus daemon is asked rather than the application, so no element is involved and the
  // system-wide timeout applies. A known pid is used until forgetApplication drops it; a failure
  // is not recorded.
  if (AXError error = bus_.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), "(u)",
                                timeoutMs(nullptr), &reply))
    return error;
  std::uint32_t read = 0;
  g_variant_get(reply.get(), "(u)", &read);
  *pid = pids_[busName] = static_cast<pid_t>(read);
  return kAXErrorSuccess;
}

AXError AtspiRemote::applications(std::vector<Ref<AtspiElement>>* applications) {
  VariantHandle reply;
  if (AXError error = bus_.call(bus_.registryName(), kRootPath, kAccessibleInterface, "GetChildren", nullptr, "(a(so))",
                                timeoutMs(nullptr), &reply))
    return error;
  VariantHandle list(g_variant_get_child_value(reply.get(), 0));
  applications->clear();
  for (gsize i = 0, n = g_variant_n_children(list.get()); i < n; ++i) {
    VariantHandle reference(g_variant_get_child_value(list.get(), i));
    const gchar* busName = nullptr;
    // The name is borrowed from the reference and is valid only while that handle lives, so the
    // element is made within the same turn of the loop.
    g_variant_get(reference.get(), "(&s&o)", &busName, nullptr);
    // An application's root is always at the root path, whatever the registry says.
    applications->push_back(table_.copyElement(busName, kRootPath));
  }
  return kAXErrorSuccess;
}

const ToolkitTraits& AtspiRemote::toolkitOf(const std::string& busName, int timeout) {
  if (auto known = toolkits_.find(busName); known != toolkits_.end()) return known->second;
  VariantHandle name, version;
  auto read = [&](const char* property, VariantHandle* value) {
    return bus_.getProperty(busName, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Application", property, "s",
                            timeout, value)
               ? nullptr
               : g_variant_get_string(value->get(), nullptr);
  };
  const char* toolkit = read("ToolkitName", &name);
  ToolkitTraits traits = toolkitTraits(toolkit, toolkit ? read("Version", &version) : nullptr);
  // Asked again once a hung application answers: what it is decides what it may be sent.
  if (!toolkit && bus_.isHung(busName)) return unanswered_ = traits;
  return toolkits_[busName] = traits;
}

}  // namespace platform::lnx
