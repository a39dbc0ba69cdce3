/*
 * Turns a text with one element per line into a flat list of nodes in line order, where depth
 * alone carries the nesting. For each line parseTree strips the depth marks, has tokenize cut the
 * rest, and sorts the tokens by their first character into id, suppressed names, actions and
 * attributes, whose literal values go through parseTreeValue. The first bad line ends the parse
 * with a numbered error and no nodes. quoteTreeText writes strings in the form parseQuoted reads
 * back.
 */
#include "platform/sim/TreeText.h"

#include <cerrno>
#include <cstdlib>

#include "platform/base/AXValue.h"
#include "platform/base/Values.h"

namespace platform::sim {

namespace {

// Splits a line into tokens at blanks outside double quotes.
bool tokenize(std::string_view line, std::vector<std::string>& tokens) {
  std::string token;
  bool quoted = false, inToken = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // Quotes and backslashes stay in the token for parseQuoted to undo. A quote may open in
      // mid-token, so Title="a b" is one token.
      token += c;
      // The character after a backslash is copied unexamined, so an escaped quote does not end the
      // string.
      if (c == '\\' && i + 1 < line.size()) token += line[++i];
      else if (c == '"') quoted = false;
    } else if (c == ' ' || c == '\t') {
      if (inToken) tokens.push_back(std::move(token));
      // A moved-from string has unspecified content, so it is cleared before the next token is
      // built.
      token.clear();
      inToken = false;
    } else {
      token += c;
      inToken = true;
      if (c == '"') quoted = true;
    }
  }
  if (quoted) return false;
  if (inToken) tokens.push_back(std::move(token));
  return true;
}

bool parseNumbers(std::string_view body, std::vector<double>& numbers) {
  // strtod needs a terminating null, which a string_view does not promise.
  std::string text(body);
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    errno = 0;
    double number = std::strtod(p, &end);
    // Either no number starts here or it does not fit a double.
    if (end == p || errno == ERANGE) return false;
    numbers.push_back(number);
    p = end;
    while (*p == ' ') ++p;
    // Numbers need a comma between them: "1, 2" passes, "1 2" does not.
    if (*p == ',') ++p;
    else if (*p) return false;
  }
  return true;
}

Ref<Object> parseQuoted(std::string_view token) {
  if (token.size() < 2 || token.back() != '"') return nullptr;
  std::string text;
  for (std::size_t i = 1; i + 1 < token.size(); ++i) {
    char c = token[i];
    if (c == '\\' && i + 2 < token.size()) {
      char escaped = token[++i];
      // Only n has a special meaning after a backslash; any other character stands for itself.
      text += escaped == 'n' ? '\n' : escaped;
    } else {
      text += c;
    }
  }
  return String::create(std::move(text));
}

Ref<Object> parseStructured(std::string_view token) {
  std::size_t open = token.find('(');
  if (open == std::string_view::npos || token.back() != ')') return nullptr;
  std::string_view kind = token.substr(0, open);
  std::vector<double> n;
  // Both brackets are cut off: in point(1,2) the open one is at 5 and the size is 10, which leaves
  // the 3 characters 1,2. An empty pair yields no numbers, and the count checks below then refuse
  // it.
  if (!parseNumbers(token.substr(open + 1, token.size() - open - 2), n)) return nullptr;
  if (kind == "point" && n.size() == 2) return AXValueCreate(CGPoint{n[0], n[1]});
  if (kind == "size" && n.size() == 2) return AXValueCreate(CGSize{n[0], n[1]});
  if (kind == "rect" && n.size() == 4) return AXValueCreate(CGRect{{n[0], n[1]}, {n[2], n[3]}});
  if (kind == "range" && n.size() == 2)
    return AXValueCreate(CFRange{static_cast<std::int64_t>(n[0]), static_cast<std::int64_t>(n[1])});
  if (kind == "error" && n.size() == 1) return AXValueCreate(static_cast<AXError>(n[0]));
  // The range is checked before the cast, so no other number becomes a value type.
  if (kind == "unreadable" && n.size() == 1 && n[0] >= 1 && n[0] <= 5)
    return AXValue::createUnreadable(static_cast<AXValueType>(n[0]));
  if (kind == "date" && n.size() == 1) return Date::create(n[0]);
  return nullptr;
}

}  // namespace

std::string quoteTreeText(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return quoted + '"';
}

Ref<Object> parseTreeValue(std::string_view token) {
  if (token.empty()) return nullptr;
  // Quoted text is settled first, so "true" or "f(x)" in quotes stays a string.
  if (token.front() == '"') return parseQuoted(token);
  if (token == "true") return Ref<Object>::retain(Number::boolean(true));
  if (token == "false") return Ref<Object>::retain(Number::boolean(false));
  if (token.find('(') != std::string_view::npos) return parseStructured(token);
  std::string text(token);
  char* end = nullptr;
  errno = 0;
  long long integer = std::strtoll(text.c_str(), &end, 10);
  // The whole token must be used up: 12 is an integer, while 1.5 stops at the point and is tried
  // as floating. An integer too large for long long also ends up floating.
  if (*end == '\0' && errno == 0) return Number::integer(integer);
  errno = 0;
  double floating = std::strtod(text.c_str(), &end);
  if (*end == '\0' && errno == 0 && end != text.c_str()) return Number::floating(floating);
  return nullptr;
}

TreeParse parseTree(std::string_view text) {
  TreeParse parse;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    ++lineNumber;
    auto fail = [&](const std::string& what) {
      parse.error = "line " + std::to_string(lineNumber) + ": " + what;
      parse.lines.clear();
      return parse;
    };
    std::size_t first = line.find_first_not_of(" \t\r");
    // Blank lines are skipped but already counted, so error messages give the line's place in the
    // text.
    if (first == std::string_view::npos) continue;
    line = line.substr(first);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    TreeLine node;
    // Each pair is one level: ++++Button has depth 2.
    while (line.size() >= 2 && line[0] == '+' && line[1] == '+') {
      ++node.depth;
      line.remove_prefix(2);
    }
    if (!line.empty() && line[0] == '+') return fail("expected \"++\" pairs before the role");
    // A line may go one level deeper than the one before or back up by any number: after depth 2,
    // 0 to 3 will do. The first element must be at depth 0, as it has no parent.
    int deepest = parse.lines.empty() ? 0 : parse.lines.back().depth + 1;
    if (parse.lines.empty() ? node.depth != 0 : node.depth > deepest)
      return fail("expected a depth of at most " + std::to_string(deepest));
    std::vector<std::string> tokens;
    if (!tokenize(line, tokens)) return fail("expected a closing double quote");
    // A line that opens with an id, an action or an attribute has no role in front of it.
    if (tokens.empty() || tokens[0].empty() || tokens[0][0] == '#' || tokens[0][0] == '@' ||
        tokens[0].find('=') != std::string::npos)
      return fail("expected a role");
    node.role = tokens[0];
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      const std::string& token = tokens[i];
      if (token[0] == '#') {
        node.id = token.substr(1);
        continue;
      }
      if (token[0] == '!') {
        node.suppressed.push_back(token.substr(1));
        continue;
      }
      // The first equals sign splits the token, so a value may contain more of them.
      std::size_t equals = token.find('=');
      if (token[0] == '@') {
        TreeAction action{token.substr(1, equals == std::string::npos ? std::string::npos : equals - 1), {}};
        if (equals != std::string::npos) {
          Ref<Object> description = parseQuoted(std::string_view(token).substr(equals + 1));
          if (!description) return fail("expected a quoted action description in \"" + token + "\"");
          action.description = description->description();
        }
        node.actions.push_back(std::move(action));
        continue;
      }
      if (equals == std::string::npos || equals == 0) return fail("expected Name=value, got \"" + token + "\"");
      TreeAttribute attribute;
      attribute.name = token.substr(0, equals);
      // A * marks the attribute as settable and listed, a ? as neither; without a mark the
      // defaults stay. The mark is not part of the name: Value*=3 names Value.
      if (attribute.name.back() == '*' || attribute.name.back() == '?') {
        attribute.settable = attribute.name.back() == '*';
        attribute.listed = attribute.name.back() == '*';
        attribute.name.pop_back();
      }
      std::string_view value = std::string_view(token).substr(equals + 1);
      // A # with text after it refers to another element by id. The word none keeps the attribute
      // but gives it neither a value nor a reference.
      if (value.size() > 1 && value[0] == '#') {
        attribute.elementRef = std::string(value.substr(1));
      } else if (value != "none") {
        attribute.value = parseTreeValue(value);
        if (!attribute.value) return fail("expected a value for " + attribute.name + ", got \"" + std::string(value) + "\"");
      }
      node.attributes.push_back(std::move(attribute));
    }
    parse.lines.push_back(std::move(node));
  }
  // Text with no elements is an error too, so an empty list of lines comes with a message.
  if (parse.lines.empty() && parse.error.empty()) parse.error = "line 1: expected an element";
  return parse;
}

}  // namespace platform::sim
