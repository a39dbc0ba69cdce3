#pragma once
// The regular-expression match on text (isMatchedByRegex:).
//
// Dialect: PCRE2 (Perl-compatible) in UTF-8 mode. A match anywhere in the text suffices
// unless the expression anchors itself (^, $, \A, \z). \C is not accepted. A text that is
// not valid UTF-8 is still searched; its invalid bytes match nothing.
//
// Matching backtracks on the heap, not the stack, and every match is held to a fixed budget
// of steps over all starting positions and to a memory limit: an expression that would need
// more (say `(a*)*[bc]` against a long run of "a") gives no match after a bounded time
// instead of hanging the caller.

#include <memory>

#include "platform/base/Values.h"

namespace platform {

// An expression compiled once for many matches. An invalid expression matches nothing.
class Regex {
 public:
  explicit Regex(const String* expression);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  bool isValid() const { return compiled_ != nullptr; }
  // False for a null value, a value that is not text, and a match over budget.
  bool matches(const Object* value) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

// Regex(expression).matches(value), for a single match.
bool isMatchedByRegex(const Object* value, const String* expression);

}  // namespace platform
