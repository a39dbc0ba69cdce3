// The desktop-entry reader on arbitrary bytes: it never crashes nor makes GLib complain, and
// every text the program takes from an entry it reads (the name in the user's language, the
// icon, the login item's target) is valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/DesktopEntry.h"

using namespace platform::lnx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyFileHandle entry = parseDesktopEntry(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!entry) return 0;
  g_key_file_get_boolean(entry.get(), kDesktopEntryGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
  CharsHandle texts[] = {
      CharsHandle(g_key_file_get_locale_string(entry.get(), kDesktopEntryGroup, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr,
                                               nullptr)),
      CharsHandle(g_key_file_get_locale_string(entry.get(), kDesktopEntryGroup, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr,
                                               nullptr)),
      CharsHandle(g_key_file_get_string(entry.get(), kDesktopEntryGroup, "X-Tarnwick-Target", nullptr)),
  };
  for (const CharsHandle& text : texts)
    if (text && !g_utf8_validate(text.get(), -1, nullptr)) __builtin_trap();
  return 0;
}
