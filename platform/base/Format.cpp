/*
 * Walks a printf pattern once, copying literal text and handing each conversion, with its next
 * argument, to snprintf. Arguments carry their own kind tag, so a conversion that does not fit its
 * argument yields a converted value, a zero or nothing instead of misreading memory. Length
 * modifiers are stripped and replaced by ones that suit the type really passed.
 */
#include "platform/base/Format.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

bool isLengthModifier(char c) { return c == 'h' || c == 'l' || c == 'z' || c == 'j' || c == 't' || c == 'L' || c == 'q'; }

// `spec` must hold a single conversion that matches T, because snprintf cannot check it.
template <class T>
void appendPrintf(std::string& out, const std::string& spec, T value) {
  char small[128];
  int length = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (length < 0) return;
  // snprintf returns the length without the terminator, so 127 characters fit in the buffer, while
  // 128 take the second pass with an exactly sized string.
  if (static_cast<std::size_t>(length) < sizeof small) {
    out.append(small, static_cast<std::size_t>(length));
    return;
  }
  std::string large(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(large.data(), large.size(), spec.c_str(), value);
  out.append(large.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string format(const char* pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  if (!pattern) return out;
  const FormatArg* next = args.begin();
  const FormatArg* const end = args.end();
  for (const char* p = pattern; *p;) {
    if (*p != '%') {
      const char* literal = std::strchr(p, '%');
      std::size_t length = literal ? static_cast<std::size_t>(literal - p) : std::strlen(p);
      out.append(p, length);
      p += length;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    std::string modifiers;
    while (isLengthModifier(*p)) modifiers += *p++;
    char conversion = *p;
    // The pattern ended inside a conversion; the unfinished piece is dropped.
    if (!conversion) break;
    // For "%08lx" the pieces are spec "%08", modifiers "l" and conversion 'x'. The call then uses
    // "%08llx", and 255 prints as 000000ff.
    ++p;
    // Rebuild the conversion without its length modifier; the value is passed at full width.
    std::string spec(start, static_cast<std::size_t>(p - start - 1 - static_cast<std::ptrdiff_t>(modifiers.size())));
    // With the arguments used up, the conversion vanishes from the output, but the literal text
    // after it is still copied.
    if (next == end) continue;
    const FormatArg& arg = *next++;
    switch (conversion) {
      // Flags, width and precision have no effect here, and a number prints nothing.
      case '@':
        if (arg.kind_ == FormatArg::Kind::Object)
          out += arg.object_ ? arg.object_->description() : "(null)";
        else if (arg.kind_ == FormatArg::Kind::Text)
          out += arg.text_ ? arg.text_ : "(null)";
        break;
      case 'd':
      case 'i':
      case 'c': {
        // A floating argument is cut toward zero, so 3.9 prints as 3; an object or a text prints
        // as 0.
        std::int64_t value = arg.kind_ == FormatArg::Kind::Integer ? arg.integer_
                             : arg.kind_ == FormatArg::Kind::Floating ? static_cast<std::int64_t>(arg.floating_)
                                                                      : 0;
        // %d without "l" prints the low 32 bits as a signed number, as printf does with an int.
        if (conversion == 'c') appendPrintf(out, spec + 'c', static_cast<int>(value));
        else if (modifiers.empty() || modifiers == "h" || modifiers == "hh")
          appendPrintf(out, spec + 'd', static_cast<int>(static_cast<std::int32_t>(value)));
        else
          appendPrintf(out, spec + "lld", static_cast<long long>(value));
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        // Negative integers wrap: -1 prints as 4294967295 with %u and as 18446744073709551615 with
        // %lu.
        std::uint64_t value = arg.kind_ == FormatArg::Kind::Integer ? static_cast<std::uint64_t>(arg.integer_) : 0;
        if (modifiers.empty() || modifiers == "h" || modifiers == "hh")
          appendPrintf(out, spec + conversion, static_cast<unsigned>(value));
        else
          appendPrintf(out, spec + "ll" + conversion, static_cast<unsigned long long>(value));
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        double value = arg.kind_ == FormatArg::Kind::Floating ? arg.floating_
                       : arg.kind_ == FormatArg::Kind::Integer ? static_cast<double>(arg.integer_)
                                                               : 0.0;
        appendPrintf(out, spec + conversion, value);
        break;
      }
      case 's':
        // Only a text argument is printed. Width and precision apply to it, so "%.3s" turns
        // "window" into "win".
        if (arg.kind_ == FormatArg::Kind::Text) appendPrintf(out, spec + 's', arg.text_ ? arg.text_ : "(null)");
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace platform
