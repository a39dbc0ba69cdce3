#include "tools/Scenario.h"

#include <charconv>
#include <cmath>
#include <map>

#include "tools/Transcript.h"
#include "tools/Utf8.h"

namespace tool {

namespace {

// Past this a time is surely a mistake, and it still converts to whole milliseconds exactly.
constexpr double kLatestTime = 1e9;
constexpr std::size_t kMostNotifications = 1000000000;

struct Token {
  bool quoted = false;
  std::string text;       // a quoted token's text with its escapes undone
  std::size_t begin = 0;  // where it stands in the line
  std::size_t end = 0;
};

// Splits a line into words and quoted texts, up to a "#" outside quotes. False, with
// `error`, on an unfinished quote or an unknown escape.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  std::size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    if (c == '#') break;
    Token token;
    token.begin = at;
    if (c == '"') {
      token.quoted = true;
      for (++at;; ++at) {
        if (at >= line.size()) {
          error = "expected a closing double quote";
          return false;
        }
        if (line[at] == '"') break;
        if (line[at] != '\\') {
          token.text += line[at];
          continue;
        }
        char escaped = ++at < line.size() ? line[at] : '\0';
        if (escaped == '"' || escaped == '\\')
          token.text += escaped;
        else if (escaped == 'n')
          token.text += '\n';
        else if (escaped == 't')
          token.text += '\t';
        else {
          error = "expected one of the escapes \\\" \\\\ \\n \\t after a backslash";
          return false;
        }
      }
      ++at;
    } else {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' && line[at] != '"' &&
             line[at] != '#')
        token.text += line[at++];
    }
    token.end = at;
    tokens.push_back(std::move(token));
  }
  return true;
}

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A whole word as a number of the form -?digits(.digits)?; none when it is not one or is
// out of range.
std::optional<double> decimal(std::string_view word) {
  std::string_view digits = word.substr(!word.empty() && word[0] == '-' ? 1 : 0);
  std::size_t point = digits.find('.');
  if (!isDigits(digits.substr(0, point))) return std::nullopt;
  if (point != std::string_view::npos && !isDigits(digits.substr(point + 1))) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// [[h:]m:]s[.fraction], the minutes and seconds after a colon with two digits below 60.
std::optional<double> timeOf(std::string_view word) {
  std::vector<std::string_view> parts;
  for (std::size_t colon; (colon = word.find(':')) != std::string_view::npos; word.remove_prefix(colon + 1))
    parts.push_back(word.substr(0, colon));
  parts.push_back(word);
  if (parts.size() > 3) return std::nullopt;
  double seconds = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size();
    std::string_view whole = last ? part.substr(0, part.find('.')) : part;
    if (!isDigits(whole) || (i > 0 && whole.size() != 2)) return std::nullopt;
    std::optional<double> value = decimal(part);
    if (!value || (i > 0 && *value >= 60)) return std::nullopt;
    seconds = seconds * 60 + *value;
  }
  return seconds;
}

const char* describeKind(const Literal& value) {
  switch (value.index()) {
    case 0:
      return "a boolean";
    case 1:
      return "an integer";
    case 2:
      return "a decimal number";
    default:
      return "a text";
  }
}

// What one window is known to be while the scenario is read.
struct WindowState {
  std::size_t statusLines = 0;
  int openedAt = 0;
};

class Reader {
 public:
  Reader(std::string_view fileName, const std::vector<platform::UserInterfaceObject>& controls)
      : fileName_(fileName), controls_(controls) {}

  void readLine(std::string_view line, int number);
  ScenarioRead finish();

 private:
  // --- the tokens of the current line ---
  bool fail(const std::string& what);
  std::string found() const;
  const Token* next() const { return at_ < tokens_.size() ? &tokens_[at_] : nullptr; }
  bool nextIs(std::string_view word) const { return next() && !next()->quoted && next()->text == word; }
  bool word(std::string& out, const char* what);
  bool choice(std::initializer_list<std::string_view> words, std::string& out);
  bool flag(std::string_view yes, std::string_view no, bool& out);
  bool text(std::string& out, const char* what);
  bool literal(Literal& out);
  bool number(double& out);
  bool count(std::size_t& out, std::size_t most, const char* what);
  bool endOfLine();

  // --- start items and steps ---
  void readStartItem();
  void readStep(double time);
  bool readFinder(Step& step);
  bool readOpen(Step& step);
  bool readUse(Step& step);
  // "status" names the second line; "line" gives the line's number next.
  bool readLineNumber(Step& step, const WindowState& window, bool isStatus);
  // The open window named next; null (with the error) when there is none.
  WindowState* openWindow(std::string& name);
  const platform::UserInterfaceObject* controlNamed(std::string_view name) const;
  const platform::UserInterfaceObject* controlWritingKey(std::string_view key) const;
  bool fits(const platform::UserInterfaceObject& control, const Literal& value);
  void closeAll(const std::string& reason);

  std::string fileName_;
  const std::vector<platform::UserInterfaceObject>& controls_;
  Scenario scenario_;
  std::vector<std::string> errors_;
  std::string_view line_;
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  int number_ = 0;
  bool failed_ = false;  // on the current line
  bool stepsBegun_ = false;
  double lastTime_ = 0;
  std::string lastTimeText_ = "0";
  bool finderRunning_ = true;
  std::map<std::string, WindowState, std::less<>> windows_;
  std::map<std::string, std::string, std::less<>> gone_;  // name: why it no longer exists
};

bool Reader::fail(const std::string& what) {
  if (!failed_) errors_.push_back(fileName_ + ":" + std::to_string(number_) + ": " + what);
  failed_ = true;
  return false;
}

std::string Reader::found() const {
  const Token* token = next();
  if (!token) return "found the end of the line";
  return (token->quoted ? "found the text " : "found ") + quoteText(token->text);
}

bool Reader::word(std::string& out, const char* what) {
  if (!next() || next()->quoted) return fail(std::string("expected ") + what + ", " + found());
  out = tokens_[at_++].text;
  return true;
}

bool Reader::choice(std::initializer_list<std::string_view> words, std::string& out) {
  for (std::string_view candidate : words)
    if (nextIs(candidate)) {
      out = tokens_[at_++].text;
      return true;
    }
  std::string expected;
  for (std::string_view candidate : words) expected += (expected.empty() ? "" : " or ") + std::string(candidate);
  return fail("expected " + expected + ", " + found());
}

bool Reader::flag(std::string_view yes, std::string_view no, bool& out) {
  std::string chosen;
  if (!choice({yes, no}, chosen)) return false;
  out = chosen == yes;
  return true;
}

bool Reader::text(std::string& out, const char* what) {
  if (!next() || !next()->quoted) return fail(std::string("expected ") + what + " in double quotes, " + found());
  out = tokens_[at_++].text;
  return true;
}

bool Reader::literal(Literal& out) {
  const Token* token = next();
  if (token && token->quoted) {
    out = token->text;
  } else if (nextIs("true") || nextIs("false")) {
    out = token->text == "true";
  } else if (std::optional<double> value = token ? decimal(token->text) : std::nullopt) {
    std::int64_t integer = 0;
    const std::string& digits = token->text;
    if (digits.find('.') != std::string::npos)
      out = *value;
    else if (std::from_chars(digits.data(), digits.data() + digits.size(), integer).ec == std::errc())
      out = integer;
    else
      return fail("expected an integer that fits in 64 bits, " + found());
  } else {
    return fail("expected a value (true, false, a number or a \"text\"), " + found());
  }
  ++at_;
  return true;
}

bool Reader::number(double& out) {
  std::optional<double> value = next() && !next()->quoted ? decimal(next()->text) : std::nullopt;
  if (!value) return fail("expected a number such as 0.25, " + found());
  out = *value;
  ++at_;
  return true;
}

bool Reader::count(std::size_t& out, std::size_t most, const char* what) {
  const Token* token = next();
  std::size_t value = 0;
  bool whole = token && !token->quoted && isDigits(token->text) &&
               std::from_chars(token->text.data(), token->text.data() + token->text.size(), value).ec == std::errc();
  if (!whole || value < 1 || value > most)
    return fail(std::string("expected ") + what + " from 1 to " + std::to_string(most) + ", " + found());
  out = value;
  ++at_;
  return true;
}

bool Reader::endOfLine() { return next() ? fail("expected the end of the line, " + found()) : true; }

void Reader::readLine(std::string_view line, int number) {
  number_ = number;
  line_ = line;
  failed_ = false;
  tokens_.clear();
  at_ = 0;
  std::string error;
  if (!isUtf8(line)) {
    fail("expected UTF-8 text");
    return;
  }
  if (!tokenize(line, tokens_, error)) {
    fail(error);
    return;
  }
  if (tokens_.empty()) return;
  const Token& first = tokens_.front();
  if (first.quoted || first.text[0] < '0' || first.text[0] > '9') {
    readStartItem();
    return;
  }
  stepsBegun_ = true;
  std::optional<double> time = timeOf(first.text);
  if (!time || *time > kLatestTime) {
    fail("expected a time such as 12, 12.5, 1:05 or 1:02:05.5 (at most 1000000000 seconds), " + found());
    return;
  }
  if (*time < lastTime_) {
    fail("expected a time no earlier than " + lastTimeText_ + ", the step before, " + found());
    return;
  }
  lastTime_ = *time;
  lastTimeText_ = first.text;
  at_ = 1;
  readStep(*time);
}

void Reader::readStartItem() {
  static constexpr const char* kItems = "access, finder, home or setting";
  bool known = nextIs("access") || nextIs("finder") || nextIs("home") || nextIs("setting");
  if (!known) {
    fail(std::string("expected a time or a start item (") + kItems + "), " + found());
    return;
  }
  if (stepsBegun_) {
    fail(std::string("expected a time: start items (") + kItems + ") come before the first step, " + found());
    return;
  }
  std::string item = tokens_[at_++].text;
  if (item == "access") {
    if (!flag("on", "off", scenario_.accessEnabled)) return;
  } else if (item == "finder") {
    if (!flag("running", "stopped", scenario_.finderRunning)) return;
    finderRunning_ = scenario_.finderRunning;
  } else if (item == "home") {
    std::string home;
    if (!text(home, "a folder")) return;
    if (home.empty()) {
      --at_;
      fail("expected a folder, " + found());
      return;
    }
    scenario_.settingsHome = home;
  } else {
    StartingSetting setting;
    if (!word(setting.key, "a settings key")) return;
    const platform::UserInterfaceObject* control = controlWritingKey(setting.key);
    if (!control) {
      std::string keys;
      for (const auto& candidate : controls_)
        if (!candidate.key.empty()) keys += (keys.empty() ? "" : ", ") + candidate.key;
      --at_;
      fail("expected a settings key (" + keys + "), " + found());
      return;
    }
    if (!literal(setting.value) || !fits(*control, setting.value)) return;
    scenario_.settings.push_back(std::move(setting));
  }
  endOfLine();
}

void Reader::readStep(double time) {
  static const std::map<std::string_view, Command> kCommands = {
      {"finder", Command::LaunchFinder},  {"open", Command::Open},
      {"status", Command::SetLine},       {"line", Command::SetLine},
      {"progress", Command::SetProgress}, {"close-button", Command::SetCloseButton},
      {"close", Command::Close},          {"click", Command::Click},
      {"reopen", Command::Reopen},        {"use", Command::Use}};
  Step step;
  step.time = time;
  step.line = number_;
  auto found = next() && !next()->quoted ? kCommands.find(next()->text) : kCommands.end();
  if (found == kCommands.end()) {
    fail("expected a command (finder, open, status, line, progress, close-button, close, click, reopen or use), " +
         this->found());
    return;
  }
  std::string name = tokens_[at_++].text;
  step.command = found->second;
  bool read = true;
  WindowState* window = nullptr;
  switch (step.command) {
    case Command::LaunchFinder:
      read = readFinder(step);
      break;
    case Command::Open:
      read = readOpen(step);
      break;
    case Command::SetLine:
      read = (window = openWindow(step.window)) != nullptr && readLineNumber(step, *window, name == "status") &&
             text(step.text, "the line's text");
      break;
    case Command::SetProgress:
      read = openWindow(step.window) && number(step.progress);
      break;
    case Command::SetCloseButton:
      read = openWindow(step.window) && flag("enabled", "disabled", step.enabled);
      break;
    case Command::Close:
      read = openWindow(step.window);
      if (read) {
        windows_.erase(step.window);
        gone_[step.window] = "was closed at line " + std::to_string(number_);
      }
      break;
    case Command::Click:
      read = count(step.notification, kMostNotifications, "a notification number");
      if (read) --step.notification;
      break;
    case Command::Reopen:
      break;
    case Command::Use:
      read = readUse(step);
      break;
    default:
      break;
  }
  if (!read || !endOfLine()) return;
  step.source = std::string(line_.substr(tokens_[1].begin, tokens_.back().end - tokens_[1].begin));
  scenario_.steps.push_back(std::move(step));
}

bool Reader::readFinder(Step& step) {
  std::string action;
  if (!choice({"launch", "quit", "relaunch"}, action)) return false;
  if (action == "launch") {
    if (finderRunning_) return fail("expected \"finder quit\" or \"finder relaunch\": the file manager is running");
    finderRunning_ = true;
    return true;
  }
  if (!finderRunning_) return fail("expected \"finder launch\": the file manager is not running");
  step.command = action == "quit" ? Command::QuitFinder : Command::RelaunchFinder;
  closeAll("went with the file manager, which quit at line " + std::to_string(number_));
  finderRunning_ = action == "relaunch";
  return true;
}

bool Reader::readOpen(Step& step) {
  if (!word(step.window, "a name for the window")) return false;
  if (auto open = windows_.find(step.window); open != windows_.end())
    return fail("expected a new window name: \"" + step.window + "\" is open since line " +
                std::to_string(open->second.openedAt));
  if (!finderRunning_) return fail("expected \"finder launch\" before a window opens: the file manager is not running");
  platform::sim::CopyWindow& window = step.copyWindow;
  // Known from here on, so that a mistake later on this line does not make every later
  // mention of the window an error too.
  WindowState& state = windows_[step.window] = WindowState{window.statusLines.size(), number_};
  gone_.erase(step.window);
  while (next()) {
    std::string option;
    if (!choice({"title", "close", "lines", "progress"}, option)) return false;
    bool read = true;
    if (option == "title") {
      read = text(window.title, "the title");
    } else if (option == "close") {
      read = flag("enabled", "disabled", window.closeButtonEnabled);
    } else if (option == "lines") {
      window.statusLines.clear();
      while (next() && next()->quoted) window.statusLines.push_back(tokens_[at_++].text);
    } else if (nextIs("none")) {
      ++at_;
      window.progress.reset();
    } else {
      double progress = 0;
      read = number(progress);
      window.progress = progress;
    }
    if (!read) return false;
    state.statusLines = window.statusLines.size();
  }
  return true;
}

bool Reader::readLineNumber(Step& step, const WindowState& window, bool isStatus) {
  if (isStatus) {
    step.statusLine = 1;
    return window.statusLines >= 2 || fail("expected a window with two status lines or more for \"status\": \"" +
                                           step.window + "\" has " + std::to_string(window.statusLines));
  }
  if (window.statusLines == 0) return fail("expected a window with status lines: \"" + step.window + "\" has none");
  if (!count(step.statusLine, window.statusLines, "a status line")) return false;
  --step.statusLine;
  return true;
}

bool Reader::readUse(Step& step) {
  if (!word(step.control, "a control of the settings window")) return false;
  const platform::UserInterfaceObject* control = controlNamed(step.control);
  if (!control) {
    std::string names;
    for (const auto& candidate : controls_)
      if (controlNamed(candidate.name)) names += (names.empty() ? "" : ", ") + candidate.name;
    --at_;
    return fail("expected a control of the settings window (" + names + "), " + found());
  }
  if (control->kind == "button") return true;
  Literal value;
  if (!literal(value) || !fits(*control, value)) return false;
  step.value = std::move(value);
  return true;
}

WindowState* Reader::openWindow(std::string& name) {
  if (!word(name, "a window's name")) return nullptr;
  if (auto open = windows_.find(name); open != windows_.end()) return &open->second;
  --at_;
  if (auto gone = gone_.find(name); gone != gone_.end())
    fail("expected an open window, " + found() + ", which " + gone->second);
  else
    fail("expected the name of a window opened before, " + found());
  return nullptr;
}

const platform::UserInterfaceObject* Reader::controlNamed(std::string_view name) const {
  for (const auto& control : controls_)
    if (control.name == name && (control.kind == "checkbox" || control.kind == "field" || control.kind == "button"))
      return &control;
  return nullptr;
}

const platform::UserInterfaceObject* Reader::controlWritingKey(std::string_view key) const {
  for (const auto& control : controls_)
    if (!key.empty() && control.key == key) return &control;
  return nullptr;
}

bool Reader::fits(const platform::UserInterfaceObject& control, const Literal& value) {
  bool isBoolean = std::holds_alternative<bool>(value);
  if (control.kind == "checkbox" && !isBoolean)
    return fail("expected true or false for the checkbox " + control.name + ", found " + describeKind(value));
  if (control.kind != "checkbox" && isBoolean)
    return fail("expected a number or a text for the field " + control.name + ", found a boolean");
  return true;
}

void Reader::closeAll(const std::string& reason) {
  for (const auto& [name, state] : windows_) gone_[name] = reason;
  windows_.clear();
}

ScenarioRead Reader::finish() {
  if (!errors_.empty()) return {std::nullopt, std::move(errors_)};
  return {std::move(scenario_), {}};
}

}  // namespace

ScenarioRead readScenario(std::string_view text, std::string_view fileName,
                          const std::vector<platform::UserInterfaceObject>& controls) {
  Reader reader(fileName, controls);
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    reader.readLine(text.substr(0, end), ++number);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return reader.finish();
}

}  // namespace tool
