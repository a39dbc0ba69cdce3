/*
 * Turns the application's fixed English texts into what a Linux user reads. desktopWords() takes a
 * text line by line; each line is looked up whole in kWords, then tried against kPatterns, where
 * the names are taken out of the finished sentence and put into the translated pattern. Matching
 * is by exact text, so a wording changed where the application makes it has to change here too.
 * useTheDesktopsLanguage() has to run first for translations to be found in its folder.
 */
#include "platform/linux/LinuxWords.h"

#include <libintl.h>

#include <clocale>
#include <optional>
#include <vector>

namespace platform::lnx {

namespace {

// The application's texts that another desktop's words would mislead on Linux, and those it
// keeps, so that the catalogue holds each.
struct Words {
  std::string_view text;
  const char* onLinux;
};

// A text that keeps its wording still needs an entry, since a line that fits no entry and no
// pattern comes back untranslated.
constexpr Words same(const char* text) { return {text, text}; }

// Texts made with names in them, at each %s.
constexpr const char* kPatterns[] = {
    marked("File managers followed: %s. Running: %s."),
    marked("File managers followed: %s. None is running."),
    marked("Running without a profile, not followed: %s. To follow one, add a profile in "
           "~/.config/tarnwick/profiles/, see docs/profiles.md."),
    marked("File manager profile refused: %s"),
};

constexpr Words kWords[] = {
    {"\"Enable access for assistive devices\" is ON.", marked("Accessibility (assistive technologies) is on.")},
    {"\"Enable access for assistive devices\" is OFF. Tarnwick cannot see copies until it is on.",
     marked("Accessibility (assistive technologies) is off: Tarnwick cannot see copies until it is switched on in "
            "the desktop's accessibility settings (GNOME: toolkit-accessibility).")},
    {"Open Universal Access…", marked("Open Accessibility Settings…")},
    {"Launch Tarnwick at login", marked("Start Tarnwick when you log in")},
    {"Show this window at launch", marked("Show this window when Tarnwick starts")},
    {"Hide the Dock icon (from the next launch)", marked("Hide the panel icon (from the next start)")},
    same(marked("Show progress notifications")),
    same(marked("Seconds between progress notifications")),
    same(marked("Title of the copy window")),
    same(marked("File Copy Progress")),
    same(marked("File Copy Complete")),
    same(marked("File Copy Stopped")),
    same(marked("File Copy Failed")),
    same(marked("The file manager quit before the copy finished.")),
    same(marked("The copy was stopped before it finished.")),
    same(marked("The copy failed before it finished.")),
};

}  // namespace

void useTheDesktopsLanguage(const std::string& localeFolder) {
  // Without this the process stays in the C locale and gettext returns the texts untranslated; the
  // codeset set below makes it return UTF-8 whatever the locale's own encoding.
  std::setlocale(LC_ALL, "");
  bindtextdomain(kTextDomain, localeFolder.c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string translated(const char* text) { return dgettext(kTextDomain, text); }

namespace {

// The literal texts around the pattern's %s.
std::vector<std::string_view> piecesOf(std::string_view pattern) {
  // A pattern with n holes gives n + 1 pieces, empty ones included: "File manager profile refused:
  // %s" gives the text before the hole and an empty last piece. The pieces are views into the
  // pattern, which has to outlive them.
  std::vector<std::string_view> pieces;
  for (std::size_t hole; (hole = pattern.find("%s")) != std::string_view::npos; pattern.remove_prefix(hole + 2))
    pieces.push_back(pattern.substr(0, hole));
  pieces.push_back(pattern);
  return pieces;
}

// The names `text` holds at the pattern's %s, in order; none when the pattern did not make it.
std::optional<std::vector<std::string>> namesIn(std::string_view pattern, std::string_view text) {
  std::vector<std::string_view> pieces = piecesOf(pattern);
  const std::string_view first = pieces.front(), last = pieces.back();
  // The length test keeps the two ends from sharing characters: "aba" starts and ends as "ab%sba"
  // asks, but 3 is less than 2 + 2, and the subtraction below would wrap around.
  if (text.size() < first.size() + last.size() || !text.starts_with(first) || !text.ends_with(last))
    return std::nullopt;
  text = text.substr(first.size(), text.size() - first.size() - last.size());
  std::vector<std::string> names;
  // Only the middle pieces are searched for, each at its first occurrence. "File managers
  // followed: A, B. Running: A." is by now "A, B. Running: A", and ". Running: " parts it into "A,
  // B" and "A". With one hole the loop does not run and the whole rest is the name.
  for (std::size_t piece = 1; piece + 1 < pieces.size(); ++piece) {
    std::size_t at = text.find(pieces[piece]);
    if (at == std::string_view::npos) return std::nullopt;
    names.emplace_back(text.substr(0, at));
    text.remove_prefix(at + pieces[piece].size());
  }
  names.emplace_back(text);
  return names;
}

std::string filledIn(std::string pattern, const std::vector<std::string>& names) {
  std::size_t hole = 0;
  for (const std::string& name : names) {
    hole = pattern.find("%s", hole);
    // A translation with fewer holes than names loses the names left over; names go in by order,
    // so a translation cannot swap them.
    if (hole == std::string::npos) break;
    pattern.replace(hole, 2, name);
    // Steps past the inserted name, so that a "%s" inside a name is not taken for the next hole.
    hole += name.size();
  }
  return pattern;
}

}  // namespace

namespace {

std::string lineInDesktopWords(std::string_view text) {
  for (const Words& words : kWords)
    if (words.text == text) return translated(words.onLinux);
  for (const char* pattern : kPatterns)
    if (std::optional<std::vector<std::string>> names = namesIn(pattern, text))
      return filledIn(translated(pattern), *names);
  return std::string(text);
}

}  // namespace

// Line by line: a window's message may tell of several things, one a line.
std::string desktopWords(std::string_view text) {
  std::string words;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
    words += lineInDesktopWords(text.substr(0, end)) + "\n";
  // The last line gets no line break of its own, so the result has as many as the text.
  return words + lineInDesktopWords(text);
}

}  // namespace platform::lnx
