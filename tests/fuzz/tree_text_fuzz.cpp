// The tree text of simulated applications on arbitrary bytes: it never crashes; it gives
// either lines whose depths start at 0 and grow a level at a time, or no line and an error
// that names its line. Any text, quoted as a value, reads back as the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/ReleaseScope.h"
#include "platform/base/Values.h"
#include "platform/sim/TreeText.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ReleaseScope scope;
  sim::TreeParse parse = sim::parseTree(text);
  if (parse.error.empty() == parse.lines.empty() || (!parse.error.empty() && parse.error.rfind("line ", 0) != 0))
    __builtin_trap();
  int depth = -1;
  for (const sim::TreeLine& line : parse.lines) {
    if (line.depth > depth + 1 || line.role.empty()) __builtin_trap();
    depth = line.depth;
  }
  Ref<Object> quoted = sim::parseTreeValue(sim::quoteTreeText(text));
  const String* back = as<String>(quoted.get());
  if (!back || back->text() != text) __builtin_trap();
  return 0;
}
