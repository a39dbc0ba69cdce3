#pragma once
// A gettext message catalogue (a compiled .mo file) read from its bytes, which come from
// outside: every offset and length is checked against them, and a file that does not hold
// together is refused whole.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class MessageCatalogue {
 public:
  // The catalogue `bytes` hold, of either byte order; none when they are not one.
  static std::optional<MessageCatalogue> parse(std::string_view bytes);

  // Every translation of `msgid` (a plural's is found by its singular or its plural text,
  // and gives each of its forms); empty when it is not translated. A text translated only in
  // a context is found too, unless it is translated outside any.
  const std::vector<std::string>& translations(std::string_view msgid) const;
  std::size_t count() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, std::vector<std::string>> entries_;
};

}  // namespace platform
