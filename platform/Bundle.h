#pragma once
// The main bundle: where the running application's bundle is, and its localised texts. The
// texts live in the bundle's resources folder as "<language>.lproj/<table>.strings" (see
// StringsTable.h); the table of a missing or empty name is "Localizable". A table that is not
// a regular file of at most kMostResourceBytes is missing.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Object.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

// The most of a resource file read (the settings window's description, a strings table):
// hundreds of times what any of them takes.
inline constexpr std::size_t kMostResourceBytes = 1 << 20;

class BundleService {
 public:
  virtual ~BundleService() = default;
  // The main bundle's path, or null when the program runs without a bundle.
  virtual Ref<String> bundlePath() = 0;
  // The folder holding the "<language>.lproj" folders.
  virtual std::string resourcesPath() = 0;
  // The user's preferred languages, the most preferred first ("fr-CA", "de").
  virtual std::vector<std::string> preferredLanguages() = 0;
};

// The main bundle's bundlePath, borrowed; null when there is none or no bundle service.
String* mainBundlePath();

// The main bundle's text for `key` in `table`, in the first of the user's preferred
// languages that has that table (a regional language such as "fr-CA" also takes "fr").
// Where that table lacks the key, or no language has the table: `value` when it is not
// empty, else `key`. A null key gives the empty text. Borrowed.
String* localizedStringForKey_value_table(const String* key, const String* value, const String* table);

}  // namespace platform
