// Events off the accessibility bus, as the cache's filter receives them: any message is read
// without a crash or a GLib complaint, and a text edit an event tells either does not fit the
// known text or gives valid UTF-8 of the length the edit says.

#include <string>
#include <vector>

#include "platform/linux/AtspiCache.h"
#include "tests/fuzz/linux/BusMessage.h"

using namespace platform::lnx;

namespace {

// The registry's unique name on the bus the seeds were recorded on.
constexpr const char* kRegistry = ":1.2";

glong characters(const std::string& text) { return g_utf8_strlen(text.data(), gssize(text.size())); }

void checkEdit(const std::string& known, const TextEdit& edit) {
  std::optional<std::string> edited = editedText(known, edit);
  if (!edited) return;
  if (!g_utf8_validate(edited->data(), gssize(edited->size()), nullptr) ||
      characters(*edited) != characters(known) + (edit.insert ? edit.length : -edit.length))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ObjectHandle<GDBusMessage> message = fuzz::messageIn(data, size);
  if (!message) return 0;
  std::vector<CacheChange> changes;
  changesOf(message.get(), kRegistry, &changes);
  for (const CacheChange& change : changes)
    for (const TextEdit& edit : change.edits) {
      // The text an insertion made, and the text a deletion leaves: once with the edit's own text.
      checkEdit("Copying “file00.bin” — 6.0 MiB of 300.0 MiB", edit);
      checkEdit(edit.text, edit);
    }
  return 0;
}
