/*
 * Turns a scenario's text into start items and timed steps, one line at a time: a line is split
 * into tokens, its first character tells a step from a start item, and small reading methods take
 * the tokens in order. While reading, it plays the scenario in outline, tracking which windows are
 * open and whether the file manager and other applications run, so that a step that could not
 * happen is reported with its line. Reading goes on after a bad line to gather more messages, and
 * a scenario is returned only when there are none. Steps stay small by holding indexes into the
 * scenario's tables and offsets into its text.
 */
#include "tools/Scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "tools/Transcript.h"
#include "tools/Utf8.h"

namespace tool {

namespace {

// Past this a time is surely a mistake, and it still converts to whole milliseconds exactly.
constexpr double kLatestTime = 1e9;
// Numbers up to this limit also fit the 32-bit fields that clicks and reordered deliveries are
// stored in.
constexpr std::size_t kMostNotifications = 1000000000;
// A bad token quoted in a message is cut to this many characters.
constexpr std::size_t kMostQuotedCharacters = 80;
static_assert(2 * kMostScenarioBytes <= UINT32_MAX,
              "steps point into the text with 32-bit offsets; the undone escapes after it are shorter than it");

// The views point into the scenario's text, so a token is valid only while that text stays
// unchanged. For a quoted text, begin and end take in the quotes and raw does not: "ab" at column
// 5 has begin 5, end 9 and a raw of 2 bytes.
struct Token {
  bool quoted = false;
  bool escaped = false;   // a quoted text with escapes, whose text is not `raw`
  std::string_view raw;   // a word, or what stands between a quoted text's quotes
  std::size_t begin = 0;  // where it stands in the line
  std::size_t end = 0;
};

// A token's text, with a quoted text's escapes undone.
std::string textOf(const Token& token) {
  if (!token.escaped) return std::string(token.raw);
  std::string text;
  for (std::size_t at = 0; at < token.raw.size(); ++at) {
    char c = token.raw[at];
    if (c != '\\') {
      text += c;
      continue;
    }
    // No bounds check is needed, because tokenize accepts a backslash only when one of the four
    // known escapes follows it.
    char escaped = token.raw[++at];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return text;
}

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
        if (line[at] != '\\') continue;
        // A backslash at the end of the line yields a zero character, which is no known escape, so
        // the line is refused without reading past its end. An escaped quote is stepped over here
        // and so does not close the text.
        char escaped = ++at < line.size() ? line[at] : '\0';
        if (escaped != '"' && escaped != '\\' && escaped != 'n' && escaped != 't') {
          error = "expected one of the escapes \\\" \\\\ \\n \\t after a backslash";
          return false;
        }
        token.escaped = true;
      }
      token.raw = line.substr(token.begin + 1, at - token.begin - 1);
      ++at;
    } else {
      // A quote or "#" ends a word even without a space before it, so title"x" makes two tokens.
      // The character at the start is none of these, so a word has at least one character, which
      // readLine relies on when it looks at the first.
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' && line[at] != '"' &&
             line[at] != '#')
        ++at;
      token.raw = line.substr(token.begin, at - token.begin);
    }
    token.end = at;
    tokens.push_back(token);
  }
  return true;
}

// A path that names a place inside the folder it is relative to, as far as its words tell.
bool isInside(std::string_view path) {
  // Only the wording is judged and the file system is not asked. A whole ".." between slashes is
  // refused even where the path would stay inside, as in a/../b, while a name such as a..b passes.
  // An empty path passes too, so the caller checks for that itself.
  if (path.starts_with('/')) return false;
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t slash = std::min(path.find('/', at), path.size());
    if (path.substr(at, slash - at) == "..") return false;
    at = slash + 1;
  }
  return true;
}

// False for an empty text, which is what makes decimal refuse "1." and ".5".
bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A whole word as a number of the form -?digits(.digits)?; none when it is not one or is
// out of range.
std::optional<double> decimal(std::string_view word) {
  // The form is checked before from_chars, which by itself would also take exponents and words
  // such as "inf". At most one minus is skipped, so "--5" fails the digit check.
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
  // Works from the largest unit down, multiplying by 60 at each colon: 1:02:05.5 goes 1, then 1 *
  // 60 + 2 = 62, then 62 * 60 + 5.5 = 3725.5. The first part may be 60 or more, so 90:00 is 5400
  // seconds, but 1:5 is refused for its single digit.
  std::string_view parts[3];
  std::size_t count = 0;
  for (std::size_t colon; (colon = word.find(':')) != std::string_view::npos; word.remove_prefix(colon + 1)) {
    // Two parts are already stored, and the one after the last colon needs the third place, so
    // another colon is refused.
    if (count == 2) return std::nullopt;
    parts[count++] = word.substr(0, colon);
  }
  parts[count++] = word;
  double seconds = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == count;
    // Only the last part may have a fraction. In an earlier part the point stays in `whole` and
    // fails the digit check, as a minus sign does in any part.
    std::string_view whole = last ? part.substr(0, part.find('.')) : part;
    if (!isDigits(whole) || (i > 0 && whole.size() != 2)) return std::nullopt;
    std::optional<double> value = decimal(part);
    if (!value || (i > 0 && *value >= 60)) return std::nullopt;
    seconds = seconds * 60 + *value;
  }
  return seconds;
}

// Goes by the position of the alternatives in Literal, so a change of their order or number must
// be followed here.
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

// What one window name is known to be while the scenario is read.
struct WindowState {
  // A name opened again starts over with a fresh state under the same number. `openedAt` is a line
  // of the scenario, and `goneBecause` is worded to follow "which" in a message.
  bool open = false;
  std::size_t statusLines = 0;
  std::size_t openedAt = 0;
  std::string goneBecause;  // why it no longer exists, once it was open
};

// Good for one read, since finish moves the scenario and the messages out. The reading methods
// share a convention: on success they take their tokens and return true or a value; on failure
// they record an error and return false or nothing, so callers simply return.
class Reader {
 public:
  Reader(std::string text, std::string_view fileName, const std::vector<platform::UserInterfaceObject>& controls);

  ScenarioRead read();

 private:
  void readLine(std::string_view line, std::size_t offset, std::size_t number);
  ScenarioRead finish();

  // --- the tokens of the current line ---
  bool fail(const std::string& what);
  // Describes the token at at_, so a method that has already taken the offending token steps back
  // before it reports.
  std::string found() const;
  const Token* next() const { return at_ < tokens_.size() ? &tokens_[at_] : nullptr; }
  // A quoted text does not count as a keyword, so "none" in quotes differs from the bare word.
  bool nextIs(std::string_view word) const { return next() && !next()->quoted && next()->raw == word; }
  bool word(std::string& out, const char* what);
  bool choice(std::initializer_list<std::string_view> words, std::string_view& out);
  bool flag(std::string_view yes, std::string_view no, bool& out);
  // The quoted text next in the line, taken; null (with the error) when there is none.
  const Token* quoted(const char* what);
  bool text(std::string& out, const char* what);
  bool literal(Literal& out);
  bool number(double& out);
  bool fraction(double& out);
  bool count(std::size_t& out, std::size_t most, const char* what);
  bool seconds(double& out);
  bool endOfLine();
  // Where a token of the current line stands in the scenario's text.
  TextSpan spanOf(std::size_t begin, std::size_t end) const;

  // --- start items and steps ---
  void readStartItem();
  void readStep(double time);
  bool readFinder(Action& action);
  bool readOpen(Action& action);
  bool readSetLine(Action& action, bool isStatus);
  bool readRetitle(Action& action);
  // An open window and a number read by `number`, the two making a `WindowAction`.
  template <class WindowAction>
  bool readWindowAndNumber(Action& action, bool (Reader::*number)(double&));
  bool readUse(Action& action);
  bool readDeliver(Action& action);
  bool readFail(Action& action);
  bool readApplication(Action& action);
  // The quoted text next in the line, where the scenario's text will hold it with its
  // escapes undone; none (with the error) when there is none.
  std::optional<TextSpan> textSpan(const char* what);
  // The number of the open window named next; none (with the error) when there is none.
  std::optional<std::uint32_t> openWindow();
  const platform::UserInterfaceObject* controlNamed(std::string_view name) const;
  const platform::UserInterfaceObject* controlWritingKey(std::string_view key) const;
  bool fits(const platform::UserInterfaceObject& control, const Literal& value);
  void closeAll(const std::string& reason);

  std::string fileName_;
  // Held by reference, so the caller's list must outlive the reader.
  const std::vector<platform::UserInterfaceObject>& controls_;
  Scenario scenario_;
  std::vector<std::string> errors_;
  std::string_view line_;
  std::size_t lineOffset_ = 0;  // of the current line in the text
  std::vector<Token> tokens_;
  // The index of the next token not yet taken; it may run past the last one, which next() reports
  // as null.
  std::size_t at_ = 0;
  std::size_t number_ = 0;
  std::size_t unshown_ = 0;  // messages past kMostMessages
  bool failed_ = false;      // on the current line
  // Set by the first line that begins with a digit, even when its time turns out to be bad.
  bool stepsBegun_ = false;
  double lastTime_ = 0;
  std::string lastTimeText_ = "0";
  // Whether the file manager runs at the point reached in the reading; the scenario's own
  // finderRunning keeps the state at the start.
  bool finderRunning_ = true;
  // Names keep their number after the window closes. This is how a later mention can be answered
  // with the reason it is gone, and how a reopened name gets its old number back.
  std::map<std::string, std::uint32_t, std::less<>> windowNumbers_;
  std::vector<WindowState> windows_;  // by number
  struct RunningApplication {
    std::uint32_t application;  // in Scenario::applications
    std::size_t launchedAt;
  };
  std::map<std::string, RunningApplication, std::less<>> runningApplications_;  // by bundle identifier
  // The line texts whose escapes were undone, which follow the scenario's text once read.
  std::string undone_;
};

// The lines that begin with a time, which is how many steps a scenario without errors has.
std::size_t stepLines(std::string_view text) {
  // Looks only at the first character that is not a blank, as readLine does, so lines with errors
  // are counted too and the reserved room is enough for the steps.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); at = std::min(text.find('\n', at), text.size()) + 1) {
    std::size_t first = text.find_first_not_of(" \t\r", at);
    lines += first < text.size() && text[first] >= '0' && text[first] <= '9';
  }
  return lines;
}

Reader::Reader(std::string text, std::string_view fileName, const std::vector<platform::UserInterfaceObject>& controls)
    : fileName_(fileName), controls_(controls) {
  // Moved in before any line is read, because the tokens and spans refer to this copy.
  scenario_.text = std::move(text);
}

ScenarioRead Reader::read() {
  std::string_view text = scenario_.text;
  // Checked before anything else, since the 32-bit offsets in the steps rely on this limit.
  if (text.size() > kMostScenarioBytes)
    return {std::nullopt,
            {fileName_ + ": expected at most 64 MiB of text, found " + std::to_string(text.size()) + " bytes"}};
  // Never copied while it grows: a long scenario has millions of steps.
  scenario_.steps.reserve(stepLines(text));
  std::size_t number = 0;
  // A last line without a newline is read as well, while a newline at the very end does not add an
  // empty line. Lines are numbered from 1.
  for (std::size_t offset = 0; offset < text.size();) {
    std::size_t end = std::min(text.find('\n', offset), text.size());
    readLine(text.substr(offset, end - offset), offset, ++number);
    offset = end + 1;
  }
  return finish();
}

// Keeps the first error of a line and drops later ones, which would mostly follow from it. The
// result is false in each case, so a reading method can return it directly. Past kMostMessages the
// bad lines are only counted, for the closing message in finish.
bool Reader::fail(const std::string& what) {
  if (failed_) return false;
  failed_ = true;
  if (errors_.size() == kMostMessages) {
    ++unshown_;
    return false;
  }
  errors_.push_back(fileName_ + ":" + std::to_string(number_) + ": " + what);
  return false;
}

std::string Reader::found() const {
  const Token* token = next();
  if (!token) return "found the end of the line";
  std::string text = textOf(*token);
  // Cuts by characters, not bytes, so that a character of several bytes is not split. The step of
  // at least 1 keeps the loop moving should a sequence length come back as 0.
  std::size_t cut = 0;
  for (std::size_t characters = 0; cut < text.size() && characters < kMostQuotedCharacters; ++characters)
    cut += std::max<std::size_t>(utf8SequenceLength(text, cut), 1);
  // The full size is noted before the cut, to be told after it: a text of 200 plain letters is
  // shown as its first 80, then "... (200 bytes)". The bytes are counted with escapes undone.
  const std::size_t size = text.size();
  text.resize(cut);
  return (token->quoted ? "found the text " : "found ") + quoteText(text) +
         (cut == size ? "" : "... (" + std::to_string(size) + " bytes)");
}

bool Reader::word(std::string& out, const char* what) {
  if (!next() || next()->quoted) return fail(std::string("expected ") + what + ", " + found());
  out = tokens_[at_++].raw;
  return true;
}

bool Reader::choice(std::initializer_list<std::string_view> words, std::string_view& out) {
  // Nothing is taken when no word matches, so the message below can quote the token that was
  // found.
  for (std::string_view candidate : words)
    if (nextIs(candidate)) {
      out = tokens_[at_++].raw;
      return true;
    }
  std::string expected;
  for (std::string_view candidate : words) expected += (expected.empty() ? "" : " or ") + std::string(candidate);
  return fail("expected " + expected + ", " + found());
}

bool Reader::flag(std::string_view yes, std::string_view no, bool& out) {
  std::string_view chosen;
  if (!choice({yes, no}, chosen)) return false;
  out = chosen == yes;
  return true;
}

const Token* Reader::quoted(const char* what) {
  if (!next() || !next()->quoted) {
    fail(std::string("expected ") + what + " in double quotes, " + found());
    return nullptr;
  }
  return &tokens_[at_++];
}

bool Reader::text(std::string& out, const char* what) {
  const Token* token = quoted(what);
  if (token) out = textOf(*token);
  return token != nullptr;
}

bool Reader::literal(Literal& out) {
  const Token* token = next();
  if (token && token->quoted) {
    out = textOf(*token);
  } else if (nextIs("true") || nextIs("false")) {
    out = token->raw == "true";
  } else if (std::optional<double> value = token ? decimal(token->raw) : std::nullopt) {
    // The digits are parsed again as an integer because a double cannot hold every 64-bit value:
    // 9007199254740993 would come out one less. The point alone decides the kind, so 3 is an
    // integer and 3.0 a decimal number. An integer too large for 64 bits is an error, not a
    // decimal.
    std::int64_t integer = 0;
    std::string_view digits = token->raw;
    if (digits.find('.') != std::string_view::npos)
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
  std::optional<double> value = next() && !next()->quoted ? decimal(next()->raw) : std::nullopt;
  if (!value) return fail("expected a number such as 0.25, " + found());
  out = *value;
  ++at_;
  return true;
}

bool Reader::fraction(double& out) {
  if (!number(out)) return false;
  if (out >= 0 && out <= 1) return true;
  // number has already taken the token, so it is put back for found() to quote.
  --at_;
  return fail("expected a progress from 0 to 1, " + found());
}

bool Reader::count(std::size_t& out, std::size_t most, const char* what) {
  const Token* token = next();
  std::size_t value = 0;
  bool whole = token && !token->quoted && isDigits(token->raw) &&
               std::from_chars(token->raw.data(), token->raw.data() + token->raw.size(), value).ec == std::errc();
  // A number too large for the type leaves an error code from from_chars and is refused here with
  // the rest. `out` is changed only on success, so a caller's default survives a failure.
  if (!whole || value < 1 || value > most)
    return fail(std::string("expected ") + what + " from 1 to " + std::to_string(most) + ", " + found());
  out = value;
  ++at_;
  return true;
}

bool Reader::seconds(double& out) {
  std::optional<double> value = next() && !next()->quoted ? decimal(next()->raw) : std::nullopt;
  // Zero is refused too. The token is taken only after this check, so there is no need to step
  // back for the message.
  if (!value || *value <= 0 || *value > kLatestTime)
    return fail("expected a number of seconds above 0 such as 0.5, " + found());
  out = *value;
  ++at_;
  return true;
}

bool Reader::endOfLine() { return next() ? fail("expected the end of the line, " + found()) : true; }

TextSpan Reader::spanOf(std::size_t begin, std::size_t end) const {
  // Converts a place in the line to one in the whole text: with the line starting at byte 100, a
  // token from 5 to 9 becomes offset 105 and length 4. The narrowing loses nothing because read()
  // has limited the text's size.
  return {static_cast<std::uint32_t>(lineOffset_ + begin), static_cast<std::uint32_t>(end - begin)};
}

// Clears what the line before left behind, then checks size, encoding and tokens in that order, so
// the methods further on can count on a bounded line of valid UTF-8. Comments are held to the size
// and encoding rules as well.
void Reader::readLine(std::string_view line, std::size_t offset, std::size_t number) {
  number_ = number;
  line_ = line;
  lineOffset_ = offset;
  failed_ = false;
  tokens_.clear();
  at_ = 0;
  std::string error;
  if (line.size() > kMostLineBytes) {
    fail("expected a line of at most 65536 bytes, found " + std::to_string(line.size()));
    return;
  }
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
  // The quoted test comes first because an empty quoted text has no first character to look at. A
  // word such as -5 does not begin with a digit and so is reported as an unknown start item.
  if (first.quoted || first.raw[0] < '0' || first.raw[0] > '9') {
    readStartItem();
    return;
  }
  stepsBegun_ = true;
  std::optional<double> time = timeOf(first.raw);
  if (!time || *time > kLatestTime) {
    fail("expected a time such as 12, 12.5, 1:05 or 1:02:05.5 (at most 1000000000 seconds), " + found());
    return;
  }
  // Equal times are allowed, so several steps can share a moment and keep the order of their
  // lines.
  if (*time < lastTime_) {
    fail("expected a time no earlier than " + lastTimeText_ + ", the step before, " + found());
    return;
  }
  // Only an accepted time becomes the new lower bound, so one mistyped time does not make the
  // following lines errors. It is taken over even if the rest of the step is bad.
  lastTime_ = *time;
  lastTimeText_ = first.raw;
  at_ = 1;
  readStep(*time);
}

void Reader::readStartItem() {
  static constexpr const char* kItems = "access, finder, home, open or setting";
  bool known = nextIs("access") || nextIs("finder") || nextIs("home") || nextIs("setting") || nextIs("open");
  if (!known) {
    fail(std::string("expected a time or a start item (") + kItems + "), " + found());
    return;
  }
  if (stepsBegun_) {
    fail(std::string("expected a time: start items (") + kItems + ") come before the first step, " + found());
    return;
  }
  std::string_view item = tokens_[at_++].raw;
  if (item == "access") {
    if (!flag("on", "off", scenario_.accessEnabled)) return;
  } else if (item == "finder") {
    if (!flag("running", "stopped", scenario_.finderRunning)) return;
    // Start windows need a running file manager whichever item comes first: here a later "finder
    // stopped" is refused, and readOpen refuses an "open" that follows it.
    if (!scenario_.finderRunning && !scenario_.startWindows.empty()) {
      const int openedAt = windows_[scenario_.startWindows.front().window].openedAt;
      fail("expected \"finder running\": a window is open since line " + std::to_string(openedAt));
      return;
    }
    finderRunning_ = scenario_.finderRunning;
  } else if (item == "open") {
    Action action;
    // Returns early because the end of the line has to be checked before the window is listed; the
    // other items share the check at the bottom.
    if (!readOpen(action) || !endOfLine()) return;
    scenario_.startWindows.push_back(std::get<Open>(action));
    return;
  } else if (item == "home") {
    std::string home;
    if (!text(home, "a folder")) return;
    if (home.empty() || !isInside(home)) {
      --at_;
      fail(home.empty() ? "expected a folder, " + found()
                        : "expected a folder inside the scenario's folder (relative, without \"..\"), " + found());
      return;
    }
    scenario_.settingsHome = home;
    scenario_.settingsHomeLine = number_;
  } else {
    StartingSetting setting;
    if (!word(setting.key, "a settings key")) return;
    // A setting is accepted only if some control writes its key, and that control's kind then
    // decides which values fit.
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
  // The item may already be stored when this fails, which does no harm: with an error recorded,
  // finish returns no scenario.
  endOfLine();
}

void Reader::readStep(double time) {
  std::string_view name = next() && !next()->quoted ? next()->raw : std::string_view();
  Action action;
  bool read = true;
  // Taken before the name is known to be a command, so the last branch steps back. A missing or
  // quoted command leaves `name` empty and ends up there too.
  ++at_;
  if (name == "finder") {
    read = readFinder(action);
  } else if (name == "open") {
    read = readOpen(action);
  } else if (name == "status" || name == "line") {
    read = readSetLine(action, name == "status");
  } else if (name == "progress") {
    read = readWindowAndNumber<SetProgress>(action, &Reader::fraction);
  } else if (name == "close-button") {
    std::optional<std::uint32_t> window = openWindow();
    bool enabled = false;
    read = window && flag("enabled", "disabled", enabled);
    // The 0 for a missing window goes nowhere, since `read` is false then and the action is
    // dropped.
    action = SetCloseButton{window.value_or(0), enabled};
  } else if (name == "close") {
    std::optional<std::uint32_t> window = openWindow();
    read = window.has_value();
    if (read) {
      // The window keeps its entry with the reason and line, so a later step that names it gets a
      // message saying when it was closed.
      windows_[*window].open = false;
      windows_[*window].goneBecause = "was closed at line " + std::to_string(number_);
      action = Close{*window};
    }
  } else if (name == "retitle") {
    read = readRetitle(action);
  } else if (name == "click") {
    std::size_t notification = 0;
    read = count(notification, kMostNotifications, "a notification number");
    // Notifications are counted from 1 in the text and from 0 in the action, so "click 1" stores
    // 0.
    action = Click{static_cast<std::uint32_t>(notification - 1)};
  } else if (name == "reopen") {
    action = Reopen{};
  } else if (name == "use") {
    read = readUse(action);
  } else if (name == "access") {
    bool enabled = false;
    read = flag("on", "off", enabled);
    action = SwitchAccess{enabled};
  } else if (name == "deliver") {
    read = readDeliver(action);
  } else if (name == "fail") {
    read = readFail(action);
  } else if (name == "hang") {
    read = readWindowAndNumber<Hang>(action, &Reader::seconds);
  } else if (name == "app") {
    read = readApplication(action);
  } else {
    --at_;
    fail(
        "expected a command (finder, open, status, line, progress, close-button, close, retitle, click, reopen, use, "
        "access, deliver, fail, hang or app), " +
        found());
    return;
  }
  if (!read || !endOfLine()) return;
  // The span runs from the command to the last token, without the time or a comment: for 12 close
  // w # done it covers "close w". The second token exists here, since a command was recognised.
  scenario_.steps.push_back(
      Step{time, spanOf(tokens_[1].begin, tokens_.back().end), static_cast<std::uint32_t>(number_), action});
}

bool Reader::readFinder(Action& action) {
  std::string_view what;
  if (!choice({"launch", "quit", "relaunch", "crash", "hang"}, what)) return false;
  if (what == "launch") {
    if (finderRunning_) return fail("expected \"finder quit\" or \"finder relaunch\": the file manager is running");
    finderRunning_ = true;
    action = LaunchFinder{};
    return true;
  }
  if (!finderRunning_) return fail("expected \"finder launch\": the file manager is not running");
  if (what == "hang") {
    double time = 0;
    if (!seconds(time)) return false;
    action = HangFinder{time};
    return true;
  }
  if (what == "quit")
    action = QuitFinder{};
  else if (what == "crash")
    action = CrashFinder{};
  else
    action = RelaunchFinder{};
  // Quit, crash and relaunch all take the open windows with them. After a relaunch the file
  // manager counts as running again, but its windows must be opened anew.
  closeAll(std::string("went with the file manager, which ") + (what == "crash" ? "crashed" : "quit") + " at line " +
           std::to_string(number_));
  finderRunning_ = what == "relaunch";
  return true;
}

bool Reader::readOpen(Action& action) {
  std::string name;
  if (!word(name, "a name for the window")) return false;
  auto known = windowNumbers_.find(name);
  if (known != windowNumbers_.end() && windows_[known->second].open)
    return fail("expected a new window name: \"" + name + "\" is open since line " +
                std::to_string(windows_[known->second].openedAt));
  // This method serves start items and steps alike; stepsBegun_ tells which it is, and so which
  // remedy the message names.
  if (!finderRunning_ && !stepsBegun_)
    return fail("expected \"finder running\" before a window opens: the file manager is stopped");
  if (!finderRunning_) return fail("expected \"finder launch\" before a window opens: the file manager is not running");
  if (known == windowNumbers_.end()) {
    // The new number is the current size of windowNames, and windows_ grows by one along with it,
    // so both can be indexed by the same number.
    known = windowNumbers_.emplace(name, static_cast<std::uint32_t>(scenario_.windowNames.size())).first;
    scenario_.windowNames.push_back(name);
    windows_.emplace_back();
  }
  platform::sim::CopyWindow window;
  // Known from here on, so that a mistake later on this line does not make every later
  // mention of the window an error too.
  WindowState& state = windows_[known->second] = WindowState{true, window.statusLines.size(), number_, {}};
  // Options may come in any order, and a repeated one replaces what it set before.
  while (next()) {
    std::string_view option;
    if (!choice({"title", "close", "lines", "progress", "late"}, option)) return false;
    bool read = true;
    if (option == "title") {
      read = text(window.title, "the title");
    } else if (option == "close") {
      read = flag("enabled", "disabled", window.closeButtonEnabled);
    } else if (option == "lines") {
      // Replaces the default lines, so "lines" with no text after it gives a window without status
      // lines.
      window.statusLines.clear();
      while (next() && next()->quoted) window.statusLines.push_back(textOf(tokens_[at_++]));
    } else if (option == "late") {
      read = seconds(window.lateBy);
    } else if (nextIs("none")) {
      ++at_;
      window.progress.reset();
    } else {
      double progress = 0;
      read = fraction(progress);
      window.progress = progress;
    }
    if (!read) return false;
    // Updated after each option, so that the count is right for later lines even if a following
    // option is bad.
    state.statusLines = window.statusLines.size();
  }
  // The index is taken before the push that fills it. Each opening adds its own entry, so a name
  // opened twice can look different the second time.
  action = Open{known->second, static_cast<std::uint32_t>(scenario_.copyWindows.size())};
  scenario_.copyWindows.push_back(std::move(window));
  return true;
}

bool Reader::readSetLine(Action& action, bool isStatus) {
  std::optional<std::uint32_t> number = openWindow();
  if (!number) return false;
  const WindowState& window = windows_[*number];
  const std::string& name = scenario_.windowNames[*number];
  // Index 1 is the second line, the one "status" writes, which is why that command needs at least
  // two lines. For "line" the number is counted from 1 in the text and lowered below.
  std::size_t line = 1;
  if (isStatus) {
    if (window.statusLines < 2)
      return fail("expected a window with two status lines or more for \"status\": \"" + name + "\" has " +
                  std::to_string(window.statusLines));
  } else {
    if (window.statusLines == 0) return fail("expected a window with status lines: \"" + name + "\" has none");
    if (!count(line, window.statusLines, "a status line")) return false;
    --line;
  }
  std::optional<TextSpan> text = textSpan("the line's text");
  if (!text) return false;
  action = SetLine{*number, static_cast<std::uint32_t>(line), *text};
  return true;
}

template <class WindowAction>
bool Reader::readWindowAndNumber(Action& action, bool (Reader::*number)(double&)) {
  std::optional<std::uint32_t> window = openWindow();
  double value = 0;
  if (!window || !(this->*number)(value)) return false;
  action = WindowAction{*window, value};
  return true;
}

bool Reader::readRetitle(Action& action) {
  std::optional<std::uint32_t> window = openWindow();
  std::optional<TextSpan> title = window ? textSpan("the title") : std::nullopt;
  if (!title) return false;
  action = Retitle{*window, *title};
  return true;
}

std::optional<TextSpan> Reader::textSpan(const char* what) {
  const Token* token = quoted(what);
  if (!token) return std::nullopt;
  // Without escapes the text can be used where it stands; the span just leaves out the two quotes.
  if (!token->escaped) return spanOf(token->begin + 1, token->end - 1);
  // Where it will stand once the undone texts follow the scenario's text.
  std::string undone = textOf(*token);
  // With 1000 bytes of scenario text and 20 bytes undone so far, "a\nb" gets offset 1020 and
  // length 3. This holds only because the text keeps its size until finish appends undone_ in the
  // same order.
  TextSpan text{static_cast<std::uint32_t>(scenario_.text.size() + undone_.size()),
                static_cast<std::uint32_t>(undone.size())};
  undone_ += undone;
  return text;
}

bool Reader::readDeliver(Action& action) {
  std::string_view how;
  if (!choice({"duplicated", "delayed", "reordered", "normal"}, how)) return false;
  Deliver deliver{DeliveryChange::Normal, 0, 0.0};
  if (how == "duplicated") {
    deliver.change = DeliveryChange::Duplicated;
  } else if (how == "delayed") {
    double delay = 0;
    if (!seconds(delay)) return false;
    deliver = Deliver{DeliveryChange::Delayed, 0, delay};
  } else if (how == "reordered") {
    std::size_t count = 0;
    // Called through `this` because the local variable of the same name hides the method.
    if (!this->count(count, kMostNotifications, "a number of notifications")) return false;
    deliver = Deliver{DeliveryChange::Reordered, static_cast<std::uint32_t>(count), 0.0};
  }
  action = deliver;
  return true;
}

bool Reader::readFail(Action& action) {
  ScriptedFailure failure;
  std::string request;
  if (!word(request, "a request")) return false;
  std::size_t kind = 0;
  // Walks the requests by number from 0 up to kCount, which therefore has to stay the last of a
  // run without gaps.
  while (kind < std::size_t(platform::sim::Request::kCount) &&
         request != platform::sim::nameOfRequest(platform::sim::Request(kind)))
    ++kind;
  if (kind == std::size_t(platform::sim::Request::kCount)) {
    std::string requests;
    for (std::size_t known = 0; known < kind; ++known)
      requests += (known ? ", " : "") + std::string(platform::sim::nameOfRequest(platform::sim::Request(known)));
    --at_;
    return fail("expected a request (" + requests + "), " + found());
  }
  failure.request = platform::sim::Request(kind);
  const bool named = next() && !next()->quoted && next()->raw.starts_with("AX");
  if (!named && !nextIs("any"))
    return fail("expected an attribute, action or notification such as AXTitle, or any, " + found());
  if (named) failure.name = next()->raw;
  ++at_;
  // What follows the name is taken for a window unless it is "times", so a window called times
  // cannot be chosen here. Without either part the failure keeps its defaults.
  if (next() && !nextIs("times")) {
    failure.window = openWindow();
    if (!failure.window) return false;
  }
  if (nextIs("times")) {
    ++at_;
    if (!count(failure.times, kMostNotifications, "a number of times")) return false;
  }
  action = Fail{static_cast<std::uint32_t>(scenario_.failures.size())};
  scenario_.failures.push_back(std::move(failure));
  return true;
}

bool Reader::readApplication(Action& action) {
  std::string_view what;
  std::string bundleIdentifier;
  if (!choice({"launch", "quit"}, what) || !text(bundleIdentifier, "a bundle identifier")) return false;
  // The file manager has its own command, which also keeps track of its windows, so it may not be
  // launched or quit as an ordinary application.
  if (bundleIdentifier.empty() || bundleIdentifier == platform::sim::SimFinder::kBundleIdentifier) {
    --at_;
    return fail("expected the bundle identifier of an application other than the file manager, " + found());
  }
  auto running = runningApplications_.find(bundleIdentifier);
  if (what == "quit") {
    if (running == runningApplications_.end()) {
      --at_;
      return fail("expected the bundle identifier of an application launched before, " + found());
    }
    // The number is read before the erase, which invalidates the iterator. Once erased, the
    // identifier may be launched again and then gets a new entry in the applications.
    action = QuitApplication{running->second.application};
    runningApplications_.erase(running);
    return true;
  }
  if (running != runningApplications_.end()) {
    --at_;
    return fail("expected an application that is not running, " + found() + ", which runs since line " +
                std::to_string(running->second.launchedAt));
  }
  std::string name;
  if (!text(name, "the application's name")) return false;
  const auto application = static_cast<std::uint32_t>(scenario_.applications.size());
  scenario_.applications.push_back({bundleIdentifier, name, "/Applications/" + name + ".app"});
  runningApplications_.emplace(bundleIdentifier, RunningApplication{application, number_});
  action = LaunchApplication{application};
  return true;
}

bool Reader::readUse(Action& action) {
  ControlUse use;
  if (!word(use.control, "a control of the settings window")) return false;
  const platform::UserInterfaceObject* control = controlNamed(use.control);
  if (!control) {
    std::string names;
    for (const auto& candidate : controls_)
      if (controlNamed(candidate.name)) names += (names.empty() ? "" : ", ") + candidate.name;
    --at_;
    return fail("expected a control of the settings window (" + names + "), " + found());
  }
  // A button takes no value; anything written after its name is caught by the check for the end of
  // the line.
  if (control->kind != "button") {
    Literal value;
    if (!literal(value) || !fits(*control, value)) return false;
    use.value = std::move(value);
  }
  action = Use{static_cast<std::uint32_t>(scenario_.uses.size())};
  scenario_.uses.push_back(std::move(use));
  return true;
}

std::optional<std::uint32_t> Reader::openWindow() {
  if (!next() || next()->quoted) {
    fail(std::string("expected a window's name, ") + found());
    return std::nullopt;
  }
  auto known = windowNumbers_.find(next()->raw);
  if (known != windowNumbers_.end() && windows_[known->second].open) {
    ++at_;
    return known->second;
  }
  // Tells a window that was open once from a name not seen before; for the first, the message adds
  // when and why it went.
  if (known != windowNumbers_.end())
    fail("expected an open window, " + found() + ", which " + windows_[known->second].goneBecause);
  else
    fail("expected the name of a window opened before, " + found());
  return std::nullopt;
}

const platform::UserInterfaceObject* Reader::controlNamed(std::string_view name) const {
  for (const auto& control : controls_)
    if (control.name == name && (control.kind == "checkbox" || control.kind == "field" || control.kind == "button"))
      return &control;
  return nullptr;
}

const platform::UserInterfaceObject* Reader::controlWritingKey(std::string_view key) const {
  // Controls without a key have an empty one, so an empty key must not match them.
  for (const auto& control : controls_)
    if (!key.empty() && control.key == key) return &control;
  return nullptr;
}

bool Reader::fits(const platform::UserInterfaceObject& control, const Literal& value) {
  // A checkbox takes a boolean and nothing else, while other controls take a number or a text. The
  // value's token is already taken by now, so the messages describe its kind instead of quoting
  // it.
  bool isBoolean = std::holds_alternative<bool>(value);
  if (control.kind == "checkbox" && !isBoolean)
    return fail("expected true or false for the checkbox " + control.name + ", found " + describeKind(value));
  if (control.kind != "checkbox" && isBoolean)
    return fail("expected a number or a text for the field " + control.name + ", found a boolean");
  return true;
}

void Reader::closeAll(const std::string& reason) {
  for (WindowState& window : windows_) {
    // Windows already closed are passed over, so they keep their earlier and more exact reason.
    if (!window.open) continue;
    window.open = false;
    window.goneBecause = reason;
  }
}

ScenarioRead Reader::finish() {
  if (unshown_) errors_.push_back(fileName_ + ": and " + std::to_string(unshown_) + " more bad lines");
  if (!errors_.empty()) return {std::nullopt, std::move(errors_)};
  // Appending may move the text in memory, which the steps survive because they hold offsets,
  // while the tokens' views do not. It is therefore done last, when no line is left to read.
  scenario_.text += undone_;
  return {std::move(scenario_), {}};
}

}  // namespace

ScenarioRead readScenario(std::string text, std::string_view fileName,
                          const std::vector<platform::UserInterfaceObject>& controls) {
  return Reader(std::move(text), fileName, controls).read();
}

}  // namespace tool
