#include "platform/base/Regex.h"

#include <re2/re2.h>

#include <string_view>

namespace platform {

namespace {

// \C matches a single byte, which can cut a character in two; the search is over characters.
// Text quoted between \Q and \E is literal, so a \C there is only two characters.
bool namesSingleBytes(std::string_view expression) {
  for (std::size_t i = 0; i + 1 < expression.size(); ++i) {
    if (expression[i] != '\\') continue;
    char escaped = expression[++i];
    if (escaped == 'C') return true;
    if (escaped == 'Q') {
      std::size_t end = expression.find("\\E", i + 1);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    }
  }
  return false;
}

}  // namespace

struct Regex::Compiled {
  explicit Compiled(std::string_view expression, const RE2::Options& options) : re(expression, options) {}
  RE2 re;
};

Regex::Regex(const String* expression) {
  if (!expression || namesSingleBytes(expression->text())) return;
  RE2::Options options;
  // A bad expression is an ordinary result for the caller, not a message on standard error.
  options.set_log_errors(false);
  auto compiled = std::make_unique<Compiled>(expression->text(), options);
  if (compiled->re.ok()) compiled_ = std::move(compiled);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::matches(const Object* value) const {
  const String* text = as<String>(value);
  if (!compiled_ || !text) return false;
  return RE2::PartialMatch(text->text(), compiled_->re);
}

bool isMatchedByRegex(const Object* value, const String* expression) { return Regex(expression).matches(value); }

}  // namespace platform
