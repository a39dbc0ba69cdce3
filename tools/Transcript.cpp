/*
 * Turns one happening at a time into a line of text, either for a person or as a JSON object. Both
 * forms start from the same rounded milliseconds, so they agree on the time. The readable form
 * picks fields by name with find and the typed readers around it, which fall back to a placeholder
 * when a field is missing or has another type. The JSON form instead writes the fields in their
 * stored order, whatever they are. Text taken from fields goes through the escaping helpers, with
 * separate rules for readable lines and for JSON.
 */
#include "tools/Transcript.h"

#include <cmath>
#include <cstdio>

#include "tools/Utf8.h"

namespace tool {

namespace {

// The two-character escapes both quoting styles share, or null.
const char* shortEscape(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      return nullptr;
  }
}

std::string hexEscape(const char* pattern, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// Adds `text` with its control bytes escaped, so that no text from a scenario can move the
// terminal's cursor or start a line of its own; in a quoted text its quotes and backslashes too.
void appendEscaped(std::string_view text, bool quoted, std::string& out) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; the
    // cast keeps them out, so UTF-8 sequences pass unchanged.
    auto byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || byte == 0x7F;
    const char* escape = shortEscape(c);
    // Unquoted text keeps its quotes and backslashes, while a line feed becomes \n in both modes.
    // A control byte without a short form, such as 0x1B, comes out as \x1B.
    if (escape && (control || quoted))
      out += escape;
    else if (control)
      out += hexEscape("\\x%02X", byte);
    else
      out += c;
  }
}

std::string shown(std::string_view text) {
  std::string out;
  appendEscaped(text, false, out);
  return out;
}

// The first field of that name wins. The pointer leads into the happening's own vector, so it
// holds only while the fields stay unchanged.
const FieldValue* find(const Happening& happening, std::string_view name) {
  for (const Field& field : happening.fields)
    if (field.name == name) return &field.value;
  return nullptr;
}

const std::string& textOf(const Happening& happening, std::string_view name) {
  // Static, because the function returns a reference that must outlive the call. Both branches
  // below are const strings, so no temporary copy is made.
  static const std::string none;
  const FieldValue* value = find(happening, name);
  return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : none;
}

// False also stands for a missing field or one of another type.
bool flagOf(const Happening& happening, std::string_view name) {
  const FieldValue* value = find(happening, name);
  return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

std::string numberOf(const Happening& happening, std::string_view name) {
  const FieldValue* value = find(happening, name);
  // A question mark instead of a made-up number shows that the field is absent or is not an
  // integer.
  return value && std::holds_alternative<std::int64_t>(*value) ? std::to_string(std::get<std::int64_t>(*value)) : "?";
}

std::string quotedList(const std::vector<std::string>& texts) {
  std::string out;
  // The separator goes in only once something has been written; a quoted text has at least its two
  // quotes, so even an empty first text counts.
  for (const std::string& text : texts) out += (out.empty() ? "" : ", ") + quoteText(text);
  return out.empty() ? "none" : out;
}

std::string listOf(const Happening& happening, std::string_view name) {
  const FieldValue* value = find(happening, name);
  return quotedList(value && std::holds_alternative<std::vector<std::string>>(*value)
                        ? std::get<std::vector<std::string>>(*value)
                        : std::vector<std::string>{});
}

std::string clickContextOf(const Happening& happening) {
  const FieldValue* value = find(happening, "clickContext");
  // A null value and a missing field read the same. A list of pairs without entries still gives
  // "click context" with nothing after it.
  if (!value || !std::holds_alternative<TextPairs>(*value)) return "no click context";
  std::string out = "click context";
  // A pair of id and w1 adds: id "w1". Only the text is quoted, not the key.
  for (const auto& [key, text] : std::get<TextPairs>(*value)) out += " " + key + " " + quoteText(text);
  return out;
}

std::string notificationText(const Happening& h) {
  return "notification " + numberOf(h, "number") + " " + quoteText(textOf(h, "name")) + ": title " +
         quoteText(textOf(h, "title")) + ", description " + quoteText(textOf(h, "description")) + ", " +
         (flagOf(h, "icon") ? "icon" : "no icon") + ", " + clickContextOf(h);
}

// Adds the line's text after its time to `out`.
void appendReadableText(const Happening& h, std::string& out) {
  // There is no default case, so a compiler that checks switches over enumerations can point out
  // an event added without its text here.
  switch (h.event) {
    case Event::Step:
      // Added piece by piece: most lines of a long run are steps.
      out += "> ";
      // The command stays unquoted, since it contains quotes of its own and should read as it was
      // written.
      appendEscaped(textOf(h, "command"), false, out);
      return;
    case Event::Registered:
      out += "registered " + quoteText(textOf(h, "application")) +
             " with the notification framework: " + listOf(h, "notifications") +
             " (on by default: " + listOf(h, "defaults") + ")";
      return;
    case Event::AccessMessage:
      out += "settings window message " + quoteText(textOf(h, "text")) + " in " + shown(textOf(h, "color"));
      return;
    case Event::DockIconShown:
      out += "Dock icon shown";
      return;
    case Event::SettingsWindowShown:
      out += "settings window shown";
      return;
    case Event::LoginItemAdded:
      out += "login items: added " + quoteText(textOf(h, "name")) + " (" + shown(textOf(h, "url")) + ") at position " +
             numberOf(h, "position") + (flagOf(h, "icon") ? ", with its icon" : ", without an icon");
      return;
    case Event::LoginItemRemoved:
      out += "login items: removed " + quoteText(textOf(h, "name")) + " (" + shown(textOf(h, "url")) +
             ") from position " + numberOf(h, "position");
      return;
    case Event::Log:
      out += "log: " + shown(textOf(h, "line"));
      return;
    case Event::Notification:
      out += notificationText(h);
      return;
    case Event::FrontProcess:
      out += shown(textOf(h, "application")) + " brought to the front (process " + numberOf(h, "pid") + ")";
      return;
    case Event::URLOpened:
      out += "workspace opened " + quoteText(textOf(h, "url"));
      return;
    case Event::FileRevealed:
      out +=
          "workspace revealed " + quoteText(textOf(h, "path")) + " in a file viewer at " + quoteText(textOf(h, "root"));
      return;
    case Event::ApplicationLaunched:
      out += "workspace launched " + quoteText(textOf(h, "name"));
      return;
  }
}

// These names are what scripts match in the "event" member, so changing one changes the output
// format.
const char* jsonName(Event event) {
  switch (event) {
    case Event::Step:
      return "step";
    case Event::Registered:
      return "registered";
    case Event::AccessMessage:
      return "access-message";
    case Event::DockIconShown:
      return "dock-icon-shown";
    case Event::SettingsWindowShown:
      return "settings-window-shown";
    case Event::LoginItemAdded:
      return "login-item-added";
    case Event::LoginItemRemoved:
      return "login-item-removed";
    case Event::Log:
      return "log";
    case Event::Notification:
      return "notification";
    case Event::FrontProcess:
      return "front-process";
    case Event::URLOpened:
      return "url-opened";
    case Event::FileRevealed:
      return "file-revealed";
    case Event::ApplicationLaunched:
      return "application-launched";
  }
  // Reached only by a value outside the enumerators; it keeps the line valid JSON.
  return "unknown";
}

std::string jsonValue(const FieldValue& value) {
  // One overload for each of the six alternatives of FieldValue, chosen by std::visit from the
  // type held.
  struct Writer {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(std::int64_t number) const { return std::to_string(number); }
    std::string operator()(const std::string& text) const { return jsonString(text); }
    std::string operator()(const std::vector<std::string>& texts) const {
      std::string out = "[";
      // The opening bracket is one character, so a longer string means an item is already there
      // and a comma is due.
      for (const std::string& text : texts) out += (out.size() > 1 ? "," : "") + jsonString(text);
      return out + "]";
    }
    std::string operator()(const TextPairs& pairs) const {
      std::string out = "{";
      for (const auto& [key, text] : pairs)
        out += (out.size() > 1 ? "," : "") + jsonString(key) + ":" + jsonString(text);
      return out + "}";
    }
  };
  return std::visit(Writer{}, value);
}

// Whole milliseconds; times are bounded by the scenario reader, so the conversion is exact.
long long millisecondsOf(double seconds) {
  // Zero, negative, infinite and not-a-number times all give 0, which keeps std::llround away from
  // values it cannot represent.
  return seconds > 0 && std::isfinite(seconds) ? std::llround(seconds * 1000.0) : 0;
}

}  // namespace

std::string formatTime(double seconds) {
  // Spelled out digit by digit: a long run prints a million of these.
  long long milliseconds = millisecondsOf(seconds);
  // Takes the last decimal digit, so callers only divide the wanted digit into the units place.
  auto digit = [](long long value) { return static_cast<char>('0' + value % 10); };
  // Rounding came first, so a carry reaches the minutes: 59.9996 s is 60000 ms and prints
  // 1:00.000. For 62.5 s, 62500 ms gives 1 minute, then 6 % 6 = 0 and 62 % 10 = 2, then 500:
  // 1:02.500. The array has no terminator, hence the explicit size in append.
  const char rest[] = {':',
                       digit(milliseconds / 10000 % 6),
                       digit(milliseconds / 1000),
                       '.',
                       digit(milliseconds / 100),
                       digit(milliseconds / 10),
                       digit(milliseconds)};
  return std::to_string(milliseconds / 60000).append(rest, sizeof rest);
}

std::string quoteText(std::string_view text) {
  std::string out = "\"";
  appendEscaped(text, true, out);
  return out + "\"";
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8SequenceLength(text, at);
    auto byte = static_cast<unsigned char>(text[at]);
    if (length == 0) {
      // The bytes of U+FFFD. Just one byte is skipped, so each byte that starts no sequence gets
      // its own replacement: a three-byte character cut after two bytes becomes two of them.
      out += "\xEF\xBF\xBD";
      ++at;
      continue;
    }
    // A multi-byte sequence starts at 0xC2 or above and so never matches a short escape; it is
    // copied whole below.
    if (const char* escape = shortEscape(text[at]))
      out += escape;
    else if (byte < 0x20)
      out += hexEscape("\\u%04x", byte);
    else
      out.append(text.substr(at, length));
    at += length;
  }
  return out + "\"";
}

void appendReadableLine(const Happening& happening, std::string& out) {
  out += formatTime(happening.time);
  out += "  ";
  appendReadableText(happening, out);
}

void appendJsonLine(const Happening& happening, std::string& out) {
  char time[32];
  // Goes through whole milliseconds, so that 6.5 is written as 6.500 and matches the readable
  // line's time.
  std::snprintf(time, sizeof time, "%.3f", double(millisecondsOf(happening.time)) / 1000.0);
  out += "{\"time\":";
  out += time;
  out += ",\"event\":\"";
  out += jsonName(happening.event);
  out += '"';
  // A field called time or event would repeat a member written above, so field names must avoid
  // those two.
  for (const Field& field : happening.fields) {
    out += ',';
    out += jsonString(field.name);
    out += ':';
    out += jsonValue(field.value);
  }
  out += '}';
}

std::string readableLine(const Happening& happening) {
  std::string line;
  appendReadableLine(happening, line);
  return line;
}

std::string jsonLine(const Happening& happening) {
  std::string line;
  appendJsonLine(happening, line);
  return line;
}

}  // namespace tool
