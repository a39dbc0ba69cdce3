// The user-interface description reader on arbitrary bytes: it never crashes; a description
// it refuses names the line, and in one it accepts every object and outlet is named and
// every object is found by its name.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/UserInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::UserInterfaceDescription description =
      platform::parseUserInterface(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!description.error.empty()) {
    if (description.error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  for (const platform::UserInterfaceObject& object : description.objects)
    if (object.kind.empty() || object.name.empty() || !description.object(object.name)) __builtin_trap();
  for (const platform::UserInterfaceOutlet& outlet : description.outlets)
    if (outlet.outlet.empty() || outlet.object.empty()) __builtin_trap();
  return 0;
}
