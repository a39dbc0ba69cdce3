// Which bytes are UTF-8 text, as RFC 3629 says.

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Utf8.h"

using namespace std::string_literals;

namespace {

TEST(Utf8, TakesWellFormedTextOnly) {
  const std::pair<std::string, bool> rows[] = {
      {"", true},
      {"Copy", true},
      {"nul \0 and controls \x01\x7f"s, true},
      {"Kopiëren コピー 😀", true},
      {"\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true},  // each edge
      {"\x80", false},              // a continuation byte alone
      {"\xff", false},              // never in UTF-8
      {"Kopi\xc3", false},          // cut short at the end
      {"\xe3\x82 x", false},        // cut short before more text
      {"\xc0\xaf", false},          // "/" overlong
      {"\xe0\x9f\xbf", false},      // overlong three bytes
      {"\xf0\x8f\xbf\xbf", false},  // overlong four bytes
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xf5\x80\x80\x80", false},  // a lead byte beyond it
      {"\xe3\x82\xc3\xb3", false},  // a lead byte where a continuation must be
  };
  for (const auto& [text, valid] : rows) EXPECT_EQ(platform::isUtf8(text), valid) << testing::PrintToString(text);
}

}  // namespace
