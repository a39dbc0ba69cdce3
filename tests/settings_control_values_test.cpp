// What a settings-window control shows of its setting and what it writes for what the user
// typed, the same for every backend's widgets.

#include <gtest/gtest.h>

#include "platform/UserDefaults.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/FileUserDefaults.h"
#include "platform/common/SettingsControlValues.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace platform::common;

namespace {

// Sets only the kind and the key; every other member of the description keeps its default.
UserInterfaceObject control(const char* kind, const char* key) {
  UserInterfaceObject described;
  described.kind = kind;
  described.key = key;
  return described;
}

// The members are built in the order declared, before SetUp runs, and destroyed in reverse. `home`
// has to stand before `store`, whose initializer takes the folder's path.
class SettingsControlValues : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Missing" is deliberately not registered, so the tests can use it as a key without a value.
    Ref<Dictionary> registered = Dictionary::create();
    registered->set("Interval", Number::integer(30));
    registered->set("Title", String::create("Copy"));
    registered->set("Shown", Ref<Object>::retain(Number::boolean(true)));
    defaultsRegisterDefaults(registered.get());
  }

  ReleaseScope scope;
  TempFolder home;
  FileUserDefaults store{home.path()};
};

TEST_F(SettingsControlValues, ControlsShowTheirSettings) {
  EXPECT_TRUE(checkboxShows(control("checkbox", "Shown")));
  EXPECT_FALSE(checkboxShows(control("checkbox", "Missing")));
  EXPECT_EQ(fieldShows(control("field", "Interval")), "30");
  EXPECT_EQ(fieldShows(control("field", "Title")), "Copy");
  EXPECT_EQ(fieldShows(control("field", "Missing")), "");
}

// The registered 30 makes "Interval" numeric: " 7 " is written as 7, while "12s", "inf" and the
// overflowing "1e999" write nothing. "Title" holds text, so "12" stays a string and " Kopie "
// keeps its spaces. "Missing" has no value to go by and takes even empty text as a string.
TEST_F(SettingsControlValues, AFieldWritesANumberWhereItsSettingHoldsOneElseTheText) {
  struct Case {
    const char* key;
    const char* typed;
    const char* written;  // the value's description; null for nothing written
  } cases[] = {
      {"Interval", "12", "12"},     {"Interval", " 7 ", "7"},        {"Interval", "2.5", "2.5"},
      {"Interval", "-3", "-3"},     {"Interval", "", nullptr},       {"Interval", "soon", nullptr},
      {"Interval", "12s", nullptr}, {"Interval", "inf", nullptr},    {"Interval", "1e999", nullptr},
      {"Title", "12", "12"},        {"Title", " Kopie ", " Kopie "}, {"Missing", "", ""},
  };
  for (const Case& c : cases) {
    Ref<Object> value = fieldValue(control("field", c.key), c.typed);
    if (!c.written) {
      EXPECT_FALSE(value) << c.key << " " << c.typed;
      continue;
    }
    ASSERT_TRUE(value) << c.key << " " << c.typed;
    EXPECT_EQ(value->description(), c.written) << c.key << " " << c.typed;
    // The description can't tell the number 12 from the text "12", so the type is checked too.
    EXPECT_EQ(value->typeID(), std::string_view(c.key) == "Interval" ? TypeID::Number : TypeID::String) << c.typed;
  }
}

// A window says what it does not take rather than writing it: a number setting is read as a
// 32-bit count of seconds, so a larger one would wrap round to another interval.
TEST_F(SettingsControlValues, AWindowTakesWholeSecondsFromZeroForANumberAndAnyText) {
  struct Case {
    const char* key;
    const char* typed;
    bool taken;
  } cases[] = {
      {"Interval", "12", true},
      {"Interval", " 0 ", true},
      {"Interval", "2147483647", true},
      {"Interval", "-1", false},
      {"Interval", "2147483648", false},
      {"Interval", "4294967296", false},
      {"Interval", "abc", false},
      {"Interval", "2.5", false},
      {"Interval", "", false},
      {"Interval", "12s", false},
      {"Title", "", true},
      {"Title", "-1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fieldTakes(control("field", c.key), c.typed), c.taken) << c.key << " " << c.typed;
}

}  // namespace
