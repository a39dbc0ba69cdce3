#pragma once
// What a run shows, one happening per line with its time: readable for a person, or one JSON
// object per line for scripts. Pure formatting; the player finds the happenings.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tool {

using TextPairs = std::vector<std::pair<std::string, std::string>>;
using FieldValue = std::variant<std::nullptr_t, bool, std::int64_t, std::string, std::vector<std::string>, TextPairs>;

struct Field {
  std::string name;
  FieldValue value;
};

enum class Event : std::uint8_t {
  Step,           // line, command: a scenario step as written
  Registered,     // application, notifications, defaults
  AccessMessage,  // text, color: the settings window's assistive-access message changed
  DockIconShown,
  SettingsWindowShown,
  LoginItemAdded,       // position (from 1), name, url, icon
  LoginItemRemoved,     // position, name, url
  Log,                  // line
  Notification,         // number (from 1), name, title, description, icon, clickContext (null: none)
  FrontProcess,         // application, pid
  URLOpened,            // url
  FileRevealed,         // path, root
  ApplicationLaunched,  // name
};

struct Happening {
  double time = 0;  // seconds on the desktop's clock
  Event event = Event::Step;
  std::vector<Field> fields;  // in the order the comment above lists them
};

// "m:ss.mmm", rounded to the millisecond; minutes grow past 59.
std::string formatTime(double seconds);
// A text in double quotes with \" \\ \n \t \r and \xNN for other control bytes.
std::string quoteText(std::string_view text);
// The text as a JSON string; malformed UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);

// One line each, without the line break: made anew, or added to `out`, which a caller
// printing many lines can reuse.
std::string readableLine(const Happening& happening);
std::string jsonLine(const Happening& happening);
void appendReadableLine(const Happening& happening, std::string& out);
void appendJsonLine(const Happening& happening, std::string& out);

}  // namespace tool
