#pragma once
// What a notification's body may carry of the texts of other applications (status texts, file
// names, error texts): none of the controls that reorder text up to their end, and a bounded
// length.

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes of a notification's body, its ellipsis included.
inline constexpr std::size_t kMostNotificationBodyBytes = 4096;

// `text` without Unicode's directional embeddings and overrides, nor the isolates that are not
// closed on their line (the marks stay), each byte that starts no well-formed UTF-8 character as
// U+FFFD, and when longer than kMostNotificationBodyBytes, cut before the character that would
// pass the bound, or before the combining characters and emoji joined to it, with "…".
std::string notificationBody(std::string_view text);
