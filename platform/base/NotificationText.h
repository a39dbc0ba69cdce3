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
// U+FFFD, and when longer than kMostNotificationBodyBytes, cut with "…" before the first group of
// characters shown as one (a letter with its marks, a syllable, a joined emoji, a flag) that
// would pass the bound.
std::string notificationBody(std::string_view text);

// How a server takes a body's text: escaped, by one that reads markup.
using Spelling = std::string (*)(std::string_view text);
// `body`, made by notificationBody, as `spell` writes it, within kMostNotificationBodyBytes once
// written: cut as notificationBody cuts, so never inside what `spell` writes for one character.
std::string spelledNotificationBody(std::string_view body, Spelling spell);
