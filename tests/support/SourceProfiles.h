#pragma once
// The real file managers' profiles as the source tree has them (profiles/), loaded once for
// the test program: the watcher's tables of them live as long as it does.

#include "app/CopyWindowProfile.h"

inline const std::vector<CopyWindowProfile>& sourceProfiles() {
  static const bool loaded = (loadCopyWindowProfiles({std::string(TARNWICK_SOURCE_DIR) + "/profiles"}), true);
  (void)loaded;
  return copyWindowProfiles();
}

// The source tree's profile of `identifier`; the simulated file manager's when there is none.
inline const CopyWindowProfile& sourceProfile(const std::string& identifier) {
  for (const CopyWindowProfile& profile : sourceProfiles())
    if (profile.identifier == identifier) return profile;
  return finderProfile();
}
