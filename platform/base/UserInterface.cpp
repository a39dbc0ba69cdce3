/*
 * Parses the line-based user-interface description into a delegate class, objects and outlets.
 * Each line is split into words, and the first word decides how the rest are read. The first error
 * ends the parse and returns a description holding only the error text. Outlets are matched with
 * objects after the last line, so either may be declared first.
 */
#include "platform/base/UserInterface.h"

#include <initializer_list>

namespace platform {

namespace {

// Splits at blanks outside double quotes; a quoted value keeps its text without the quotes
// (\" and \\ escaped).
bool split(std::string_view line, std::vector<std::string>& words) {
  // Quotes may open in the middle of a word, so title="a b" is the single word title=a b. Outside
  // quotes a backslash is an ordinary character.
  std::string word;
  bool quoted = false, inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size())
        word += line[++i];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word.
      word.clear();
      inWord = false;
    } else if (c == '"') {
      // Marks a word even if nothing follows, so that "" yields an empty word instead of none.
      quoted = inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return !quoted;
}

// The pointer leads into `object` itself, so it must be used before the object is moved.
std::string* field(UserInterfaceObject& object, std::string_view name) {
  if (name == "window") return &object.window;
  if (name == "title") return &object.title;
  if (name == "text") return &object.text;
  if (name == "color") return &object.color;
  if (name == "key") return &object.key;
  if (name == "action") return &object.action;
  if (name == "enabledBy") return &object.enabledBy;
  return nullptr;
}

bool isKind(std::string_view word) {
  for (std::string_view kind : {"window", "textfield", "checkbox", "field", "button"})
    if (word == kind) return true;
  return false;
}

}  // namespace

const UserInterfaceObject* UserInterfaceDescription::object(std::string_view name) const {
  // With a repeated name the first declaration wins.
  for (const UserInterfaceObject& candidate : objects)
    if (candidate.name == name) return &candidate;
  return nullptr;
}

UserInterfaceDescription parseUserInterface(std::string_view text) {
  UserInterfaceDescription description;
  int number = 0;
  auto fail = [&](const std::string& what) {
    UserInterfaceDescription failed;
    failed.error = "line " + std::to_string(number) + ": " + what;
    return failed;
  };
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines count too, so errors give the line's place in the text.
    ++number;
    std::vector<std::string> words;
    if (!split(line, words)) return fail("expected a closing double quote");
    // A quoted empty first word is fine here: index 0 of an empty string is '\0', and the word is
    // then refused as an unknown kind.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& kind = words[0];
    if (kind == "delegate") {
      if (words.size() != 2) return fail("expected \"delegate ClassName\"");
      description.delegateClass = words[1];
    } else if (kind == "outlet") {
      for (std::size_t i = 1; i < words.size(); ++i) {
        std::size_t equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == words[i].size())
          return fail("expected outlet=object, got \"" + words[i] + "\"");
        description.outlets.push_back({words[i].substr(0, equals), words[i].substr(equals + 1)});
      }
    } else if (isKind(kind)) {
      // An '=' here means the name was forgotten: in `window title="x"` the second word is
      // title=x.
      if (words.size() < 2 || words[1].empty() || words[1].find('=') != std::string::npos)
        return fail("expected a name after " + kind);
      UserInterfaceObject object{kind, words[1], {}, {}, {}, {}, {}, {}, {}};
      for (std::size_t i = 2; i < words.size(); ++i) {
        // Splits at the first '=', so the value may hold more of them: text=a=b sets text to a=b.
        std::size_t equals = words[i].find('=');
        std::string* target = equals == std::string::npos ? nullptr : field(object, words[i].substr(0, equals));
        if (!target)
          return fail("expected window=, title=, text=, color=, key=, action= or enabledBy=, got \"" + words[i] + "\"");
        *target = words[i].substr(equals + 1);
      }
      description.objects.push_back(std::move(object));
    } else {
      return fail("expected delegate, outlet, window, textfield, checkbox, field or button, got \"" + kind + "\"");
    }
  }
  // These last two checks report the number of the last line read, which is 0 for an empty text.
  for (const UserInterfaceOutlet& outlet : description.outlets)
    if (!description.object(outlet.object)) return fail("expected an object named \"" + outlet.object + "\"");
  if (description.delegateClass.empty()) return fail("expected a delegate");
  return description;
}

}  // namespace platform
