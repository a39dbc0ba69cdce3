#pragma once
// A file manager's profile as a file: one JSON object whose members are the profile's fields
// (docs/profiles.md). It says only what to look for on the accessibility service: names,
// texts and numbers, and an icon the notifications show.

#include <optional>
#include <string>
#include <string_view>

#include "app/CopyWindowProfile.h"

// The profile `text` says, its lists holding the untranslated texts only; none, with
// `problem` "FILE:LINE: what is wrong", when it is not a whole and valid profile.
std::optional<CopyWindowProfile> parseCopyWindowProfile(std::string_view text, const std::string& file,
                                                        std::string& problem);
// The same of the profile file at `path`, which must be a regular file of no more than 1 MiB.
std::optional<CopyWindowProfile> readCopyWindowProfile(const std::string& path, std::string& problem);
