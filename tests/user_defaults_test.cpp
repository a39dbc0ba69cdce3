// The user-defaults store: registered defaults under persisted values, the platform's
// conversions for values of the wrong kind, and a settings file that survives bad contents,
// an unwritable folder and a write cut short.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/UserDefaults.h"
#include "platform/base/Utf8.h"
#include "platform/base/SettingsFile.h"
#include "tests/support/UserDefaultsTest.h"

using namespace platform;
using platform::common::FileUserDefaults;

namespace {

// Drives the settings store through the platform's defaults functions and checks what it answers,
// what bytes it leaves on disk and what it logs. `launch` replaces the store with a new one on the
// same folder and registers the defaults again, so a second call stands for a restart. A bare
// `store.emplace(folder)` reopens without registering, so the answers then come from the file
// alone. `newLogLines` returns just the lines added since its last call, which lets a test tie a
// message to one step. The fixture's teardown compares object counts, so references a test makes
// must be gone by its end.
TEST_F(UserDefaults, RegisteredDefaultsServeUnderSetValuesAndAreNeverPersisted) {
  launch(folder);
  expectApplicationDefaults();
  defaultsSetInteger_forKey(12, str("ShowProgressMessageInterval"));
  defaultsSetBool_forKey(true, str("LaunchAutomaticallyOnLogin"));
  EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), 12);

  // Only what was set reaches the file; the defaults come from whoever registers them.
  store.emplace(folder);
  // Nothing is registered with this reopened store, so 12 can only have been read from the file.
  EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), 12);
  EXPECT_TRUE(defaultsBoolForKey(str("LaunchAutomaticallyOnLogin")));
  // The registered value was true; null here shows that registering did not write it to the file.
  EXPECT_EQ(defaultsObjectForKey(str("HideDockIcon")), nullptr);

  // Removing the set value lets the registered default answer again.
  launch(folder);
  // Setting null removes the key, which uncovers the registered 30 instead of storing an empty
  // value.
  defaultsSetObject_forKey(nullptr, str("ShowProgressMessageInterval"));
  EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), 30);
  // The exact bytes matter: the removed key is gone altogether, with neither the old 12 nor the
  // default 30 written in its place.
  EXPECT_EQ(readFile(store->filePath()), "{\n  \"LaunchAutomaticallyOnLogin\": true\n}\n");
}

TEST_F(UserDefaults, MissingKeysNullKeysAndNoStoreGiveNoZeroAndNull) {
  // The first pass leaves a store installed and the second takes it away, so the same expectations
  // run against both states.
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "store installed" : "no store");
    if (installed)
      launch(folder);
    else
      store.reset();
    // The casts give both entries one type, which a braced list in a range-based for needs in
    // order to compile.
    for (const String* key : {static_cast<const String*>(str("NoSuchKey")), static_cast<const String*>(nullptr)}) {
      EXPECT_EQ(defaultsObjectForKey(key), nullptr);
      EXPECT_FALSE(defaultsBoolForKey(key));
      EXPECT_EQ(defaultsIntegerForKey(key), 0);
      EXPECT_EQ(defaultsStringForKey(key), nullptr);
    }
    // Neither reaches a file: one has no key, the other no store.
    defaultsSetBool_forKey(true, installed ? nullptr : str("NoSuchKey"));
    // Registering a null dictionary has to be harmless with a store and without one.
    defaultsRegisterDefaults(nullptr);
  }
  // Opening a store and registering defaults does not create the folder; that waits for a value to
  // save.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// One stored value with the answer expected from each of the three typed readers.
struct Conversion {
  const char* name;
  Ref<Object> value;
  bool boolean;
  std::int64_t integer;
  const char* text;  // null: no text
};

// Stores each row under the same key, replacing the row before it, and reads it back as boolean,
// integer and text.
TEST_F(UserDefaults, ValuesOfTheWrongKindReadAsThePlatformConvertsThem) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The boolean is not derived from the integer: "yes" and -0.5 are true although both read as
  // integer 0. Text is read as an integer up to the first character that does not fit, so "
  // -0012abc" gives -12. Text out of range stops at the nearest 64-bit limit, while the floating
  // 1e300 reads as 0.
  const Conversion cases[] = {
      {"text of digits", String::create("12"), true, 12, "12"},
      {"signed, padded, zero-led", String::create("  -0012abc"), true, -12, "  -0012abc"},
      {"yes", String::create("yes"), true, 0, "yes"},
      {"True", String::create("True"), true, 0, "True"},
      {"no", String::create("No"), false, 0, "No"},
      {"zero", String::create("0"), false, 0, "0"},
      {"fraction below one", String::create("0.9"), false, 0, "0.9"},
      {"empty text", String::create(""), false, 0, ""},
      {"too large", String::create("99999999999999999999"), true, kMax, "99999999999999999999"},
      {"too small", String::create("-99999999999999999999"), true, kMin, "-99999999999999999999"},
      {"smallest", String::create("-9223372036854775808"), true, kMin, "-9223372036854775808"},
      {"integer 0", Number::integer(0), false, 0, "0"},
      {"integer 30", Number::integer(30), true, 30, "30"},
      {"floating", Number::floating(2.75), true, 2, "2.75"},
      {"small negative floating", Number::floating(-0.5), true, 0, "-0.5"},
      {"floating beyond 64 bits", Number::floating(1e300), true, 0, "1e+300"},
      {"boolean YES", Ref<Object>::retain(Number::boolean(true)), true, 1, "1"},
      {"boolean NO", Ref<Object>::retain(Number::boolean(false)), false, 0, "0"},
      {"array", Array::ofStrings({"1"}), false, 0, nullptr},
      {"dictionary", Dictionary::create(), false, 0, nullptr},
  };
  launch(folder);
  for (const Conversion& row : cases) {
    SCOPED_TRACE(row.name);
    defaultsSetObject_forKey(row.value.get(), str("Value"));
    EXPECT_EQ(defaultsBoolForKey(str("Value")), row.boolean);
    EXPECT_EQ(defaultsIntegerForKey(str("Value")), row.integer);
    // `stringFor` turns a null answer into "<null>", so a missing text stays distinct from the
    // empty text in the table.
    EXPECT_EQ(stringFor("Value"), row.text ? row.text : "<null>");
  }
}

// Sets a good value first, then tries to replace it with values the store must refuse; each time
// the 7 has to remain.
TEST_F(UserDefaults, RefusesWhatTheStoreCannotHoldAndKeepsThePreviousValue) {
  launch(folder);
  defaultsSetInteger_forKey(7, str("Value"));
  Ref<Array> deep = Array::create();
  // One array exists before the loop, so it ends with exactly `kPropertyListMaxDepth` nested
  // arrays: a limit of 3 would wrap twice and give [[[]]]. `tooDeep` adds one more level and so is
  // the smallest nesting to be refused.
  for (int level = 1; level < kPropertyListMaxDepth; ++level) deep = Array::create({deep});
  defaultsSetObject_forKey(deep.get(), str("Deep"));
  EXPECT_NE(defaultsObjectForKey(str("Deep")), nullptr);  // as deep as the store goes

  Ref<Array> tooDeep = Array::create({deep});
  Ref<Dictionary> badName = Dictionary::create();
  // Here the bad byte is in a key inside the value, so the check has to cover names as well as
  // texts.
  badName->set("Kop\xffie", String::create("ok"));
  // Texts that are not UTF-8: a stray byte, a sequence cut short, an overlong "/", a
  // surrogate, beyond U+10FFFF.
  Ref<Object> refused[] = {URL::fileURL("/tmp", true),
                           Date::create(1),
                           Data::create({1, 2}),
                           Number::floating(std::numeric_limits<double>::quiet_NaN()),
                           Number::floating(std::numeric_limits<double>::infinity()),
                           tooDeep,
                           Array::create({String::create("ok"), URL::fileURL("/tmp", true)}),
                           String::create("Kopie\xff"),
                           String::create("Kopi\xc3"),
                           String::create("\xc0\xaf"),
                           String::create("\xed\xa0\x80"),
                           String::create("\xf4\x90\x80\x80"),
                           Array::create({String::create("ok"), String::create("\xfe")}),
                           badName,
                           String::create(std::string(FileUserDefaults::kMostFileBytes, 'x'))};
  // Exactly one line for each value also means that the first pass finds nothing logged by the
  // launch or by the two accepted settings.
  for (const Ref<Object>& value : refused) {
    // The last value is as long as the largest file allowed, so the trace is cut to 80 bytes.
    SCOPED_TRACE(value->description().substr(0, 80));
    defaultsSetObject_forKey(value.get(), str("Value"));
    EXPECT_EQ(defaultsIntegerForKey(str("Value")), 7);
    EXPECT_EQ(newLogLines().size(), 1u);
  }
  // A top-level key is held to the same rule as a nested one, so a good value under a bad name is
  // refused too.
  defaultsSetObject_forKey(str("ok"), str("Kop\xffie"));
  EXPECT_EQ(defaultsObjectForKey(str("Kop\xffie")), nullptr);
  // What is written stays a settings file that any JSON reader takes.
  const std::string written = readFile(store->filePath());
  EXPECT_TRUE(isUtf8(written));
  EXPECT_TRUE(parseSettingsFile(written));
  store.emplace(folder);
  // The file also holds the deepest permitted array. Reading must accept the same depth as
  // setting, or the whole file would be set aside and the 7 lost with it.
  EXPECT_EQ(defaultsIntegerForKey(str("Value")), 7);
}

// Text that is not UTF-8 costs only the setting it belongs to; the file is still used and is not
// moved away.
TEST_F(UserDefaults, ASettingWhoseTextIsNotUTF8IsLeftOutAndTheOthersRead) {
  std::filesystem::create_directories(folder);
  writeFile(folder + "/settings.json",
            "{\"HideDockIcon\": false, \"CopyWindowTitle\": \"Kop\xffie\", \"\xfe\": 1,\n"
            " \"Nested\": {\"list\": [\"ok\", \"\xc3\"]}, \"ShowProgressMessageInterval\": 12}");
  launch(folder);
  EXPECT_FALSE(defaultsBoolForKey(str("HideDockIcon")));
  EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), 12);
  // With the bad value left out, the registered default answers as if the key had never been
  // saved.
  EXPECT_EQ(stringFor("CopyWindowTitle"), "Copy");
  // One bad text deep in the list drops the whole top-level setting, and no default is registered
  // for it.
  EXPECT_EQ(defaultsObjectForKey(str("Nested")), nullptr);
  EXPECT_TRUE(store->setAsidePath().empty());
  // The three are the title with a bad value, the setting with a bad name, and `Nested`, which
  // counts once.
  EXPECT_EQ(newLogLines(), std::vector<std::string>{"Settings file " + folder +
                                                    "/settings.json: 3 settings whose names or values are not UTF-8 "
                                                    "text were left out"});
  // The next save writes only what was read plus the new value, so the settings left out do not
  // return to the file.
  defaultsSetBool_forKey(true, str("ShowSettingsOnLaunch"));
  EXPECT_EQ(
      readFile(folder + "/settings.json"),
      "{\n  \"HideDockIcon\": false,\n  \"ShowProgressMessageInterval\": 12,\n  \"ShowSettingsOnLaunch\": true\n}\n");
}

// Larger than any settings the store writes: not read, but kept whole beside the new file.
TEST_F(UserDefaults, AFileOfMoreThan1MiBIsSetAsideUnread) {
  // The closing brace is missing so that padding can go before it.
  const std::string start = R"({"HideDockIcon": false, "CopyWindowTitle": "Kopie")";
  struct Row {
    const char* name;
    std::uintmax_t size;
    bool filled;  // settings to the last byte (white space before the closing brace); else a sparse file
  } rows[] = {{"settings one byte too many", FileUserDefaults::kMostFileBytes + 1, true},
              {"200 MiB", std::uintmax_t(200) << 20, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder home;
    // These hide the fixture's members of the same names, giving each row a folder with no
    // set-aside file from the row before.
    const std::string folder = home.path() + "/tarnwick", file = folder + "/settings.json";
    std::filesystem::create_directories(folder);
    // The text, `size - start.size() - 1` spaces and the brace add up to exactly `size`, so the
    // first row is valid JSON one byte over the limit.
    writeFile(file, row.filled ? start + std::string(row.size - start.size() - 1, ' ') + "}" : start);
    // The first row already has its size; the second is stretched to 200 MiB without writing that
    // much.
    std::filesystem::resize_file(file, row.size);

    launch(folder);
    // In the first row the file says false for `HideDockIcon` and would parse, so getting the
    // default true shows that size alone rules it out.
    expectApplicationDefaults();
    EXPECT_EQ(store->setAsidePath(), file + ".unreadable");
    EXPECT_EQ(std::filesystem::file_size(file + ".unreadable"), row.size);
    EXPECT_EQ(newLogLines(),
              std::vector<std::string>{"Settings file " + file + " was larger than 1 MiB and has been moved to " +
                                       file + ".unreadable; using the defaults"});
    defaultsSetBool_forKey(false, str("HideDockIcon"));
    EXPECT_EQ(readFile(file), "{\n  \"HideDockIcon\": false\n}\n");
  }
}

// Neither the caller's dictionary nor the one handed back may share state with the store, or a
// later change would alter a setting without saving it.
TEST_F(UserDefaults, CollectionsAreCopiedInAndOut) {
  launch(folder);
  Ref<Dictionary> window = Dictionary::create();
  window->set("Title", String::create("Copy"));
  defaultsSetObject_forKey(window.get(), str("Window"));
  window->set("Title", String::create("Changed after setting"));
  auto* read = as<Dictionary>(defaultsObjectForKey(str("Window")));
  ASSERT_NE(read, nullptr);
  // Changes the object the store returned; the next read must still give the text as it was set.
  read->set("Title", String::create("Changed after reading"));
  EXPECT_EQ(as<Dictionary>(defaultsObjectForKey(str("Window")))->get("Title")->description(), "Copy");
}

// Saves one value of each kind, reopens the store so that they come from the file, and compares
// both value and type.
TEST_F(UserDefaults, EveryKindRoundTripsThroughTheFile) {
  launch(folder);
  Ref<Dictionary> nested = Dictionary::create();
  nested->set("list", Array::create({Number::integer(-1), Number::floating(0.1), Ref<Object>::retain(Number::boolean(false)),
                                     Array::create(), Dictionary::create()}));
  // These are the values easily lost in text: characters that need escaping, the lowest 64-bit
  // integer, a negative zero, and the smallest and largest finite doubles.
  Ref<Object> values[] = {String::create("quote \" backslash \\ tab \t line\nend \x01 Kopiëren コピー"),
                          Number::integer(std::numeric_limits<std::int64_t>::min()),
                          Number::floating(30.0),
                          Number::floating(-0.0),
                          Number::floating(5e-324),
                          Number::floating(1.7976931348623157e308),
                          nested};
  for (std::size_t i = 0; i < std::size(values); ++i)
    defaultsSetObject_forKey(values[i].get(), String::create("key " + std::to_string(i)).get());
  store.emplace(folder);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const Object* read = defaultsObjectForKey(String::create("key " + std::to_string(i)).get());
    ASSERT_NE(read, nullptr) << i;
    EXPECT_TRUE(equal(read, values[i].get())) << read->description();
    EXPECT_EQ(read->typeID(), values[i]->typeID()) << read->description();
    // Equality of value is not enough: 30.0 has to come back as a floating number and not as the
    // integer 30.
    if (const Number* number = asNumber(read)) {
      EXPECT_EQ(number->kind(), asNumber(values[i].get())->kind());
    }
  }
  EXPECT_TRUE(store->setAsidePath().empty());
}

// Valid JSON with unexpected kinds is kept and converted on reading, unlike a file that cannot be
// parsed, which is set aside.
TEST_F(UserDefaults, AFileOfTheRightShapeWithWrongKindsReadsByConversion) {
  std::filesystem::create_directories(folder);
  writeFile(folder + "/settings.json",
            R"({"ShowProgressMessageInterval": "12", "HideDockIcon": "yes", "CopyWindowTitle": 5,
                "ShowSettingsOnLaunch": [true], "LaunchAutomaticallyOnLogin": {"on": true}})");
  launch(folder);
  EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), 12);
  EXPECT_TRUE(defaultsBoolForKey(str("HideDockIcon")));
  EXPECT_EQ(stringFor("CopyWindowTitle"), "5");
  // The registered default is true, but the array in the file hides it and reads as false. A value
  // of the wrong kind does not fall back to the default.
  EXPECT_FALSE(defaultsBoolForKey(str("ShowSettingsOnLaunch")));
  EXPECT_FALSE(defaultsBoolForKey(str("LaunchAutomaticallyOnLogin")));
  EXPECT_TRUE(store->setAsidePath().empty());
}

TEST_F(UserDefaults, AnUnreadableFileIsSetAsideWholeAndTheDefaultsServe) {
  // Several files begin with a readable `HideDockIcon` of false, which must not be used when the
  // rest is bad. The garbage is given its length of 18 because it contains null bytes, at which a
  // plain C string would end. The deep nesting would exhaust the stack of a parser that recursed
  // without a limit.
  const std::pair<const char*, std::string> files[] = {
      {"truncated", R"({"HideDockIcon": false, "ShowProgressMessageInterval": 1)"},
      {"cut inside a text", R"({"CopyWindowTitle": "Cop)"},
      {"empty", ""},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
      {"not an object", "[false, 1]"},
      {"null value", R"({"HideDockIcon": null})"},
      {"text after the object", R"({"HideDockIcon": false} {"HideDockIcon": false})"},
      {"number out of range", R"({"ShowProgressMessageInterval": 1e999})"},
      {"nested too deep", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
  };
  for (const auto& [name, contents] : files) {
    SCOPED_TRACE(name);
    TempFolder home;
    std::string folder = home.path() + "/tarnwick";
    std::filesystem::create_directories(folder);
    writeFile(folder + "/settings.json", contents);

    FileUserDefaults& store = launch(folder);
    expectApplicationDefaults();
    EXPECT_EQ(store.setAsidePath(), folder + "/settings.json.unreadable");
    // The bytes are compared whole, so setting aside must neither trim nor convert the contents.
    EXPECT_EQ(readFile(store.setAsidePath()), contents);

    // The next change writes a good file beside the set-aside one.
    defaultsSetBool_forKey(false, str("HideDockIcon"));
    EXPECT_EQ(readFile(folder + "/settings.json"), "{\n  \"HideDockIcon\": false\n}\n");
    EXPECT_EQ(readFile(store.setAsidePath()), contents);
    // Listing the folder also shows that saving leaves no temporary file behind.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"settings.json", "settings.json.unreadable"}));
  }
}

TEST_F(UserDefaults, AnEarlierSetAsideFileIsNeverReplaced) {
  std::filesystem::create_directories(folder);
  writeFile(folder + "/settings.json", "first bad file");
  launch(folder);
  // The first bad file was moved away by the launch above, so this creates a new one under the
  // original name.
  writeFile(folder + "/settings.json", "second bad file");
  // The plain `.unreadable` name is taken, so the second file gets a number instead of overwriting
  // the first.
  EXPECT_EQ(launch(folder).setAsidePath(), folder + "/settings.json.unreadable-2");
  EXPECT_EQ(readFile(folder + "/settings.json.unreadable"), "first bad file");
  EXPECT_EQ(readFile(folder + "/settings.json.unreadable-2"), "second bad file");
}

TEST_F(UserDefaults, AnUnwritableFolderKeepsChangesForTheSessionOnly) {
  // Even the superuser cannot make a folder inside a plain file.
  writeFile(home.path() + "/plain", "not a folder");
  std::string unwritable = home.path() + "/plain/tarnwick";
  launch(unwritable);
  expectApplicationDefaults();
  defaultsSetBool_forKey(false, str("ShowSettingsOnLaunch"));
  // The change holds in memory although it could not be saved.
  EXPECT_FALSE(defaultsBoolForKey(str("ShowSettingsOnLaunch")));
  EXPECT_EQ(readFile(home.path() + "/plain"), "not a folder");
  launch(unwritable);
  // A new launch gets the registered true again, since the false never reached a disk.
  EXPECT_TRUE(defaultsBoolForKey(str("ShowSettingsOnLaunch")));
}

// Saves a good file, makes the next save fail partway through a limit on file size, and checks
// that the old file survives.
TEST_F(UserDefaults, AWriteCutShortLeavesTheGoodFileWhole) {
  launch(folder);
  defaultsSetObject_forKey(str("Kopieren"), str("CopyWindowTitle"));
  const std::string good = readFile(folder + "/settings.json");

  // The disk refuses to grow any file beyond a few bytes, as a full disk would.
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  rlimit small = limit;
  // Only the soft limit is lowered. A process without privileges may raise it again up to the hard
  // limit, but could not undo a lowered hard limit.
  small.rlim_cur = 16;
  // Writing past the limit raises this signal, which ends the process by default. Ignored, it lets
  // the write fail with an error the store can report, so it must be in place before the limit
  // drops.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  defaultsSetObject_forKey(String::create(std::string(10000, 'x')).get(), str("CopyWindowTitle"));
  // Restored before the checks, so that the reads and any test output run under the normal limit.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(stringFor("CopyWindowTitle"), std::string(10000, 'x'));  // this session still has it
  EXPECT_EQ(readFile(folder + "/settings.json"), good);
  // The partly written data must not stay behind as a stray file.
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(newLogLines(),
            std::vector<std::string>{"Settings could not be saved to " + folder + "/settings.json: File too large"});
  launch(folder);
  // The long text lived only in the previous session, so the last complete save answers.
  EXPECT_EQ(stringFor("CopyWindowTitle"), "Kopieren");
}

}  // namespace
