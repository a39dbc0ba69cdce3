#include "platform/linux/AtspiProperties.h"

#include <memory>

#include "platform/linux/GHandle.h"

namespace platform::lnx {

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// The answers of one GetAll's single reads, until the last is in.
struct Gathered {
  explicit Gathered(std::size_t count, AtspiBatch::Answer answer) : left(count), answer(std::move(answer)) {
    g_variant_dict_init(&properties, nullptr);
  }
  ~Gathered() { g_variant_dict_clear(&properties); }
  Gathered(const Gathered&) = delete;
  Gathered& operator=(const Gathered&) = delete;

  void take(const char* name, AXError error, GVariant* reply) {
    if (error) {
      if (!failure) failure = error;
    } else {
      VariantHandle boxed(g_variant_get_child_value(reply, 0));
      VariantHandle value(g_variant_get_variant(boxed.get()));
      g_variant_dict_insert_value(&properties, name, value.get());
      ++read;
    }
    // Failed reads count down too, so the order of the replies does not matter. With three names
    // of which one fails, left goes 3, 2, 1, 0 and read ends at 2: the caller gets success and a
    // dictionary of two entries.
    if (--left > 0) return;
    if (read == 0) return answer(failure, nullptr);
    VariantHandle all(g_variant_ref_sink(g_variant_new("(@a{sv})", g_variant_dict_end(&properties))));
    answer(kAXErrorSuccess, all.get());
  }

  GVariantDict properties;
  std::size_t left;
  std::size_t read = 0;
  AXError failure = kAXErrorSuccess;
  AtspiBatch::Answer answer;
};

}  // namespace

const PropertyRead kAccessibleProperties{"org.a11y.atspi.Accessible", {"Name", "Description", "Parent", "ChildCount"}};
const PropertyRead kValueProperties{"org.a11y.atspi.Value", {"CurrentValue", "MinimumValue", "MaximumValue"}};

void addAllProperties(AtspiBatch& batch, const std::string& busName, const std::string& path, const PropertyRead& read,
                      bool oneAtATime, int timeoutMs, AtspiBatch::Answer answer) {
  if (!oneAtATime) {
    batch.add(busName, path, kPropertiesInterface, "GetAll", g_variant_new("(s)", read.interface), "(a{sv})", timeoutMs,
              std::move(answer));
    return;
  }
  // Each callback holds a share, which keeps the Gathered alive after this function returns.
  auto gathered = std::make_shared<Gathered>(read.names.size(), std::move(answer));
  for (const char* name : read.names)
    batch.add(busName, path, kPropertiesInterface, "Get", g_variant_new("(ss)", read.interface, name), "(v)", timeoutMs,
              [gathered, name](AXError error, GVariant* reply) { gathered->take(name, error, reply); });
}

ToolkitTraits toolkitTraits(const char* name, const char* version) {
  ToolkitTraits traits;
  bool qt = name && g_ascii_strncasecmp(name, "qt", 2) == 0;
  bool gtk = name && g_ascii_strcasecmp(name, "gtk") == 0;
  traits.answersGetAll = traits.announcesTitles = traits.announcesWindows = !qt;
  traits.announcesValues = traits.announcesChildren = !(gtk && version && g_ascii_strtoull(version, nullptr, 10) >= 4);
  return traits;
}

}  // namespace platform::lnx
