// The settings-file reader on arbitrary bytes: it never crashes, and whatever it accepts
// the writer writes back as a file that reads the same and writes the same again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Ref<Dictionary> settings = parseSettingsFile(text);
  if (!settings) return 0;
  std::string written = settingsFileText(*settings);
  Ref<Dictionary> again = parseSettingsFile(written);
  if (!again || !equal(again.get(), settings.get()) || settingsFileText(*again) != written) __builtin_trap();
  return 0;
}
