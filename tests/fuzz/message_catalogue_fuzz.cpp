// The .mo reader on arbitrary bytes: it never reads outside them, and holds no more texts
// than they could.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/MessageCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<platform::MessageCatalogue> catalogue =
      platform::MessageCatalogue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (catalogue && catalogue->count() > size) __builtin_trap();
  return 0;
}
