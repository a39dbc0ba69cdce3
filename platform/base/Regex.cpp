#include "platform/base/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace platform {

namespace {

// Steps (pattern items tried) one match may take over all its starting positions: about a
// third of a second at worst, far more than an ordinary search of a long text needs.
constexpr unsigned long kStepBudget = 10'000'000;
// Memory for backtracking, in KiB.
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

// PCRE2's own match limit is counted afresh at each starting position, so only a count
// kept across the whole match bounds a search of a long text.
int spendStep(pcre2_callout_block*, void* budget) {
  unsigned long& left = *static_cast<unsigned long*>(budget);
  if (left == 0) return PCRE2_ERROR_CALLOUT;
  --left;
  return 0;
}

}  // namespace

struct Regex::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_match_data* data = nullptr;
  unsigned long budget = 0;

  ~Compiled() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

Regex::Regex(const String* expression) {
  if (!expression) return;
  auto compiled = std::make_unique<Compiled>();
  int error = 0;
  PCRE2_SIZE offset = 0;
  // Auto-callouts put a step count before every item, so the budget sees all work.
  compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression->text().data()), expression->length(),
                                 PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C | PCRE2_AUTO_CALLOUT,
                                 &error, &offset, nullptr);
  if (!compiled->code) return;
  compiled->context = pcre2_match_context_create(nullptr);
  compiled->data = pcre2_match_data_create(1, nullptr);
  if (!compiled->context || !compiled->data) return;
  pcre2_set_heap_limit(compiled->context, kHeapLimitKiB);
  pcre2_set_callout(compiled->context, spendStep, &compiled->budget);
  compiled_ = std::move(compiled);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::matches(const Object* value) const {
  const String* text = as<String>(value);
  if (!compiled_ || !text) return false;
  compiled_->budget = kStepBudget;
  int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text->text().data()), text->length(), 0, 0,
                           compiled_->data, compiled_->context);
  return result >= 0;
}

bool isMatchedByRegex(const Object* value, const String* expression) { return Regex(expression).matches(value); }

}  // namespace platform
