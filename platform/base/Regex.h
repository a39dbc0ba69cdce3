#pragma once
// The regular-expression match on text (isMatchedByRegex:).
//
// Dialect: RE2's, in UTF-8 (Perl's syntax without back-references and look-around). A match
// anywhere in the text suffices unless the expression anchors itself (^, $, \A, \z); $ is the
// very end of the text, not before a final line break. \C is not accepted. A text that is not
// valid UTF-8 is still searched; its invalid bytes match nothing.
//
// Matching time is linear in the text for every expression accepted, and a match never gives
// up half way: the answer is exact however long the text or however the expression nests.

#include <memory>

#include "platform/base/Values.h"

namespace platform {

// An expression compiled once for many matches. An invalid expression, or one the dialect
// does not have, matches nothing.
class Regex {
 public:
  explicit Regex(const String* expression);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  bool isValid() const { return compiled_ != nullptr; }
  // False for a null value and a value that is not text.
  bool matches(const Object* value) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

// Regex(expression).matches(value), for a single match.
bool isMatchedByRegex(const Object* value, const String* expression);

}  // namespace platform
