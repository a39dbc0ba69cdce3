// The settings file's text: what the reader accepts and how it reads it, and that what the
// writer writes reads back the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/UserDefaults.h"
#include "platform/base/SettingsFile.h"

using namespace platform;
using platform::parseSettingsFile;
using platform::settingsFileText;

namespace {

// Wraps the innermost text in the given number of array brackets, so nested(2, "1") gives [[1]];
// with an empty innermost text the deepest array is simply empty.
std::string nested(int levels, const char* innermost) {
  return std::string(levels, '[') + innermost + std::string(levels, ']');
}

struct Accepted {
  std::string text;
  std::string description;  // the settings as the store's description gives them
};

// The description drops types: true shows as 1, 1E3 as 1000, and strings lose their quotes. The
// rows therefore check values, and a number's kind has to be asked for separately, as at the end.
TEST(SettingsFile, ReadsEveryKindOfValue) {
  const Accepted cases[] = {
      {"{}", "{}"},
      {" \t\r\n{ \"a\" : 1 } \n", "{a = 1}"},
      {R"({"int": -12, "big": 9223372036854775807, "beyond": 9223372036854775808, "zero": -0})",
       "{int = -12; big = 9223372036854775807; beyond = 9223372036854775808; zero = 0}"},
      {R"({"f": 2.5, "e": 1E3, "neg": -0.25e-1, "tiny": 5e-324})", "{f = 2.5; e = 1000; neg = -0.025; tiny = 5e-324}"},
      {R"({"yes": true, "no": false})", "{yes = 1; no = 0}"},
      {R"({"escapes": "\"\\\/\b\f\n\r\t", "unicode": "\u00e9\u30b3\ud83d\ude00", "raw": "Kopiëren"})",
       "{escapes = \"\\/\b\f\n\r\t; unicode = \xc3\xa9\xe3\x82\xb3\xf0\x9f\x98\x80; raw = Kopiëren}"},
      {R"({"list": [1, "two", [], {}], "map": {"inner": [true]}})", "{list = (1, two, (), {}); map = {inner = (1)}}"},
      {R"({"a": 1, "a": 2})", "{a = 2}"},
      {"{\"deepest\": " + nested(kPropertyListMaxDepth - 1, "1") + "}",
       "{deepest = " + std::string(kPropertyListMaxDepth - 1, '(') + "1" + std::string(kPropertyListMaxDepth - 1, ')') +
           "}"},
  };
  for (const Accepted& row : cases) {
    // Cut to 80 characters because the nested rows would otherwise flood a failure message.
    SCOPED_TRACE(row.text.substr(0, 80));
    Ref<Dictionary> settings = parseSettingsFile(row.text);
    // Stops the test here on null, since the next line dereferences the result.
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->description(), row.description);
  }
  // Beyond 64 bits a number is floating-point, and stays so when written.
  Ref<Dictionary> beyond = parseSettingsFile(R"({"beyond": 9223372036854775808})");
  // 9223372036854775808 is one more than the largest signed 64-bit integer, and its description
  // looks just like an integer's, so only the kind shows the difference.
  ASSERT_TRUE(beyond);
  EXPECT_EQ(asNumber(beyond->get("beyond"))->kind(), Number::Kind::Floating);
  EXPECT_EQ(settingsFileText(*beyond), "{\n  \"beyond\": 9223372036854775808.0\n}\n");
}

TEST(SettingsFile, RejectsAnythingElseWhole) {
  // Numbers outside a double's range are refused at both ends: 1e999 overflows and 1e-999
  // underflows, though 5e-324 above is still read. The row with a length of 9 needs it to keep the
  // trailing NUL, which a plain literal would lose. The last two rows go one level past the depth
  // limit and then far past it.
  const std::string rejected[] = {
      "",
      "   ",
      "[]",
      "\"text\"",
      "1",
      "{",
      R"({"a": 1)",
      R"({"a": 1,})",
      R"({"a" 1})",
      R"({a: 1})",
      R"({"a": 01})",
      R"({"a": 1.})",
      R"({"a": .5})",
      R"({"a": +1})",
      R"({"a": 1e})",
      R"({"a": 1e999})",
      R"({"a": -1e999})",
      R"({"a": 1e-999})",
      R"({"a": NaN})",
      R"({"a": null})",
      R"({"a": tru})",
      R"({"a": "unterminated})",
      "{\"a\": \"control \x01 character\"}",
      R"({"a": "\x41"})",
      R"({"a": "\u12"})",
      R"({"a": "\ud83d"})",
      R"({"a": "\ude00"})",
      R"({"a": "\ud83d\u0041"})",
      R"({"a": [1 2]})",
      R"({"a": 1} x)",
      R"({"a": 1}{})",
      std::string("{\"a\": 1}\0", 9),
      "{\"a\": " + nested(kPropertyListMaxDepth, "1") + "}",
      "{\"a\": " + nested(100000, "") + "}",
  };
  for (const std::string& text : rejected) {
    SCOPED_TRACE(text.substr(0, 80));
    EXPECT_FALSE(parseSettingsFile(text));
  }
}

// A text that is not UTF-8 anywhere in a setting, its name included, leaves that setting out.
TEST(SettingsFile, LeavesOutSettingsWhoseTextsAreNotUTF8) {
  const struct {
    std::string text;
    std::string description;
    std::size_t leftOut;
  } rows[] = {
      {"{\"a\": \"\xff\", \"b\": 1}", "{b = 1}", 1},
      {"{\"\xc3\": 1, \"b\": \"ok\"}", "{b = ok}", 1},
      {"{\"a\": {\"inner\": [\"ok\", \"\xed\xa0\x80\"]}, \"b\": {\"\xc0\xaf\": 2}, \"c\": true}", "{c = 1}", 2},
      {"{\"a\": \"\xff\"}", "{}", 1},
      {"{\"a\": \"\\u00ff \xc3\xbf\"}", "{a = \xc3\xbf \xc3\xbf}", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // Starts at a value no row expects, so a count the reader never set would show, even where 0
    // is right.
    std::size_t leftOut = 99;
    Ref<Dictionary> settings = parseSettingsFile(row.text, &leftOut);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->description(), row.description);
    EXPECT_EQ(leftOut, row.leftOut);
  }
  // A file that is no settings file leaves out nothing: it is not read at all.
  std::size_t leftOut = 99;
  // The trailing comma breaks the syntax, so the result is null and the count 0 despite the bad
  // byte before it.
  EXPECT_FALSE(parseSettingsFile("{\"a\": \"\xff\",", &leftOut));
  EXPECT_EQ(leftOut, 0u);
}

TEST(SettingsFile, WritesOneSettingPerLineAndReadsItBack) {
  Ref<Dictionary> settings = parseSettingsFile(
      R"({"HideDockIcon": false, "ShowProgressMessageInterval": 30, "CopyWindowTitle": "Copy \"window\"\n",
          "Ratio": 30.0, "Nested": {"list": [1, [], {}]}, "Empty": {}})");
  ASSERT_TRUE(settings);
  std::string text = settingsFileText(*settings);
  // Settings keep the order they were read in, empty containers stay on one line, and 30.0 keeps
  // its fraction so that it reads back as floating-point, unlike 30.
  EXPECT_EQ(text, R"({
  "HideDockIcon": false,
  "ShowProgressMessageInterval": 30,
  "CopyWindowTitle": "Copy \"window\"\n",
  "Ratio": 30.0,
  "Nested": {
    "list": [
      1,
      [],
      {}
    ]
  },
  "Empty": {}
}
)");
  Ref<Dictionary> again = parseSettingsFile(text);
  ASSERT_TRUE(again);
  EXPECT_TRUE(equal(again.get(), settings.get()));
  EXPECT_EQ(settingsFileText(*again), text);
}

// The settings files in tests/data/settings, which also start the fuzz target's corpus: each
// named damaged-* is rejected, and every other one reads and writes back the same.
TEST(SettingsFile, TheExampleFilesReadAsTheirNamesSay) {
  std::size_t good = 0, damaged = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TARNWICK_TEST_DATA "/settings")) {
    const std::string name = entry.path().filename();
    SCOPED_TRACE(name);
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    Ref<Dictionary> settings = parseSettingsFile(text.str());
    // The name alone decides what is expected, so a file added to the folder becomes a case
    // without any change here.
    if (name.starts_with("damaged-")) {
      ++damaged;
      EXPECT_FALSE(settings);
      continue;
    }
    ++good;
    ASSERT_TRUE(settings);
    Ref<Dictionary> again = parseSettingsFile(settingsFileText(*settings));
    ASSERT_TRUE(again);
    EXPECT_TRUE(equal(again.get(), settings.get()));
  }
  // Without these counts, a folder lacking either sort of file would pass with nothing checked for
  // it.
  EXPECT_GT(good, 0u);
  EXPECT_GT(damaged, 0u);
}

}  // namespace
