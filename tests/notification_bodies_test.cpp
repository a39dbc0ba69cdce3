// What the notifications say when another application's bar or texts are hostile: a
// percentage only where the bar can tell one, from 0 to 100; bodies of a bounded length; no
// control that reorders text up to its end.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/NotificationText.h"
#include "tests/support/WatchedFileManager.h"
#include "tests/support/WatchedFinder.h"

using namespace platform;
using Strings = std::vector<std::string>;

namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// GoogleTest takes only letters, digits and underscores in a parameterized case's name, so other
// characters become underscores: "a megabyte cut" is listed as a_megabyte_cut. Two labels of one
// table must not end up with the same name, because GoogleTest refuses duplicates.
std::string caseName(const char* what) {
  std::string name;
  // The cast is needed because a plain char may be negative, which is outside the range
  // std::isalnum accepts.
  for (const char* c = what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

struct BodyCase {
  const char* what;
  std::string text;
  std::string body;
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing case. Without it the struct would be printed as raw bytes.
void PrintTo(const BodyCase& test, std::ostream* out) { *out << test.what; }

class Bodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Bodies, AreBoundedWellFormedAndWithoutControlsThatReorderUpToTheirEnd) {
  // The comparison is of whole bodies, byte for byte. That also pins how malformed input is
  // counted: each bad byte gives its own U+FFFD, so the three bytes of an encoded surrogate and
  // the three of an unfinished emoji give six.
  EXPECT_EQ(notificationBody(GetParam().text), GetParam().body);
}

// The ellipsis is three bytes in UTF-8, so a body that is cut still ends within the bound with its
// ellipsis included. The byte counts in the tables rely on narrow literals being UTF-8.
constexpr std::size_t kKept = kMostNotificationBodyBytes - 3;  // before the ellipsis
const std::string kEllipsis = "\u2026";

// A text in which `shownAsOne` starts `before` bytes before the cut and ends past it, its last
// character alone crossing the cut.
std::string crossingTheCut(std::size_t before, std::string_view shownAsOne) {
  return std::string(kKept - before, 'x') + std::string(shownAsOne) + std::string(9, 'x');
}
// Its body: cut before what is shown as one.
std::string cutBefore(std::size_t before) { return std::string(kKept - before, 'x') + kEllipsis; }

// Removed controls are not measured: 2000 overrides are 6000 bytes, yet "name" comes out whole. An
// isolate is measured first and dropped after the cut, so that body is three bytes shorter than
// other cut ones. A cut moves back to the start of what is shown as one: with the joined emoji the
// second picture starts at byte 7 and the cut falls at byte 8, so all eleven bytes go. Of two
// flags starting 12 bytes before the cut, the first takes 8 and stays, and the second goes whole.
INSTANTIATE_TEST_SUITE_P(
    Table, Bodies,
    ::testing::Values(
        BodyCase{"a status kept", "60.0 MiB of 120.0 MiB \u2014 9 seconds", "60.0 MiB of 120.0 MiB \u2014 9 seconds"},
        BodyCase{"right to left scripts kept", "\u05E7\u05D5\u05D1\u05E5 \u0645\u0644\u0641 1.txt",
                 "\u05E7\u05D5\u05D1\u05E5 \u0645\u0644\u0641 1.txt"},
        BodyCase{"an override removed", "invoice\u202Egpj.exe", "invoicegpj.exe"},
        BodyCase{"embeddings removed", "\u202Aa\u202Bb\u202Cc\u202Dd\u202E", "abcd"},
        // nautilus's Persian "Copying “%s” to “%s”" holds each name in an isolate.
        BodyCase{"isolates closed on their line kept",
                 "\u0631\u0648 \u00AB\u2068a.txt\u2069\u00BB \u00AB\u2068d\u2069\u00BB",
                 "\u0631\u0648 \u00AB\u2068a.txt\u2069\u00BB \u00AB\u2068d\u2069\u00BB"},
        BodyCase{"isolates not closed on their line dropped", "\u2067a\n\u2069b\u2066\u2068c\u2069",
                 "a\nb\u2068c\u2069"},
        BodyCase{"an isolate the cut leaves open dropped", "\u2068" + std::string(5000, 'x') + "\u2069",
                 std::string(kKept - 3, 'x') + kEllipsis},
        // nemo's Hebrew status text: its marks keep the sizes with their numbers.
        BodyCase{"marks kept", "\u200F60.0 MB \u05DE\u05EA\u05D5\u05DA 188.7 MB \u200F\u2014 5 \u061C",
                 "\u200F60.0 MB \u05DE\u05EA\u05D5\u05DA 188.7 MB \u200F\u2014 5 \u061C"},
        BodyCase{"malformed bytes replaced", "a\xFF\xC3z\xED\xA0\x80\xF0\x9F\x98",
                 "a\uFFFD\uFFFDz\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        BodyCase{"the bound kept whole", std::string(kMostNotificationBodyBytes, 'x'),
                 std::string(kMostNotificationBodyBytes, 'x')},
        BodyCase{"a megabyte cut", std::string(1 << 20, 'x'), std::string(kKept, 'x') + kEllipsis},
        BodyCase{"controls count for nothing", repeated("\u202E", 2000) + "name", "name"},
        BodyCase{"cut before a two byte character", std::string(kKept - 1, 'x') + repeated("\u00E9", 10),
                 std::string(kKept - 1, 'x') + kEllipsis},
        BodyCase{"cut before a three byte character", std::string(kKept - 2, 'x') + repeated("\u20AC", 10),
                 std::string(kKept - 2, 'x') + kEllipsis},
        BodyCase{"cut before a four byte character", std::string(kKept - 3, 'x') + repeated("\U0001F600", 10),
                 std::string(kKept - 3, 'x') + kEllipsis},
        BodyCase{"cut before a letter with its accent", crossingTheCut(1, "e\u0301"), cutBefore(1)},
        BodyCase{"cut before a joined emoji", crossingTheCut(8, "\U0001F469\u200D\U0001F4BB"), cutBefore(8)},
        BodyCase{"cut before a letter with its vowel sign", crossingTheCut(3, "\u0915\u093F"), cutBefore(3)},
        BodyCase{"cut before a flag", crossingTheCut(5, "\U0001F1EE\U0001F1F3"), cutBefore(5)},
        BodyCase{"cut between flags", crossingTheCut(12, "\U0001F1EE\U0001F1F3\U0001F1EB\U0001F1F7"),
                 std::string(kKept - 12, 'x') + "\U0001F1EE\U0001F1F3" + kEllipsis},
        BodyCase{"cut before a Hangul syllable of letters", crossingTheCut(6, "\u1100\u1161\u11A8"), cutBefore(6)},
        BodyCase{"cut before a Hangul syllable and its final", crossingTheCut(4, "\uAC00\u11A8"), cutBefore(4)},
        BodyCase{"cut before a mark that comes first",
                 crossingTheCut(2,
                                "\u0600"
                                "1"),
                 cutBefore(2)},
        BodyCase{"cut before a line's end", crossingTheCut(1, "\r\n"), cutBefore(1)}),
    [](const auto& info) { return caseName(info.param.what); });

// As GLib escapes a text for a server that reads markup.
std::string markupEscaped(std::string_view text) {
  // Five ASCII characters grow, a quote from one byte to six and an ampersand from one to five.
  // Other bytes pass unchanged, so UTF-8 sequences stay intact.
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// `sent` is the text after escaping, which is the form whose length has to stay within the bound.
struct SpelledCase {
  const char* what;
  std::string text;
  std::string sent;
};

void PrintTo(const SpelledCase& test, std::ostream* out) { *out << test.what; }

class EscapedBodies : public ::testing::TestWithParam<SpelledCase> {};

TEST_P(EscapedBodies, AreBoundedAsSentAndNeverCutInsideAnEntity) {
  // The body is bounded first as plain text and then again as spelled by the escaper, since
  // escaping can make a body that fitted too long.
  EXPECT_EQ(spelledNotificationBody(notificationBody(GetParam().text), markupEscaped), GetParam().sent);
}

// 682 escaped quotes are 4092 bytes, and one more would leave no room for the ellipsis. 4000
// letters and 20 ampersands are 4020 bytes and fit, but escaped they are 4100, so 18 entities
// stay: 4000 + 90 bytes, and a nineteenth would reach 4095. The isolate's three bytes count until
// it is dropped, which is why that case keeps 681 quotes and not 682.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapedBodies,
    ::testing::Values(SpelledCase{"a status escaped whole", "a < b & \"c\"", "a &lt; b &amp; &quot;c&quot;"},
                      SpelledCase{"quotes cut before the entity that would pass the bound", std::string(1 << 20, '"'),
                                  repeated("&quot;", 682) + kEllipsis},
                      SpelledCase{"a text that fits until escaped", std::string(4000, 'x') + std::string(20, '&'),
                                  std::string(4000, 'x') + repeated("&amp;", 18) + kEllipsis},
                      SpelledCase{"an isolate the cut leaves open dropped",
                                  "\u2068" + std::string(1000, '"') + "\u2069", repeated("&quot;", 681) + kEllipsis}),
    [](const auto& info) { return caseName(info.param.what); });

constexpr const char* kStatus = "60.0 MiB of 120.0 MiB";

// thunar's copy window whose bar has `bar` for its value and range.
std::string thunarWindowWithBar(const std::string& bar) {
  // The capture must contain exactly the text searched for. If it does not, find gives npos and
  // replace throws std::out_of_range, so a changed capture cannot pass unnoticed.
  std::string tree = capturedWindow("thunar-one-job");
  const std::string captured = "AXValue=0.14 AXMinValue=0.0 AXMaxValue=1.0";
  return tree.replace(tree.find(captured), captured.size(), bar);
}

// What happens to a copy in thunar's window past its first progress due date.
using During = std::function<void(WatchedFileManager& world, pid_t thunar, Element* window)>;

// The status is captured by value because the action runs later, inside playThunarCopy. The window
// must show at least one job, as the first one's status element is the one changed.
During statusBecomes(std::string status) {
  return [status](WatchedFileManager& world, pid_t, Element* window) {
    world.desktop.setAttribute(world.jobsOf(window).front().status.get(), kAXValueAttribute, String::create(status));
  };
}

// Plays a copy in thunar's window made from `tree`, `during` it, and the window goes; what was posted.
Strings playThunarCopy(const std::string& tree, const During& during) {
  // The steps must keep this order: the watcher runs before the window opens, `during` acts at
  // second 7, and its changes settle before the window is destroyed. The wait up to second 20
  // leaves time for the notification of the end.
  WatchedFileManager world;
  pid_t thunar = world.launch("thunar");
  world.watch();
  Ref<Element> window = world.open(thunar, tree);
  world.at(7);
  during(world, thunar, window.get());
  world.settle();
  world.desktop.destroy(window.get());
  window.reset();
  world.at(20);
  Strings posted = world.posted();
  // The posted texts are taken before the watcher goes. With the watcher and the test's own window
  // reference gone, no accessibility handle may be left.
  world.watcher.reset();
  world.settle();
  // An ASSERT would not compile here, because the function returns a value.
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
  return posted;
}

struct BarCase {
  const char* what;
  std::string bar;       // its value and range as tree text
  std::string progress;  // the progress notification's description
};

void PrintTo(const BarCase& test, std::ostream* out) { *out << test.what; }

class HostileBars : public ::testing::TestWithParam<BarCase> {};

TEST_P(HostileBars, PostAPercentageFrom0To100OnlyWhereTheBarCanTellOne) {
  // An empty description stands between ": " and " [thunar]", hence the two spaces in the
  // completion's text.
  EXPECT_EQ(playThunarCopy(thunarWindowWithBar(GetParam().bar), statusBecomes(kStatus)),
            (Strings{"File Copy Progress: " + GetParam().progress + " [thunar]", "File Copy Complete:  [thunar]"}));
}

// A finite value outside its range is moved to the nearer end, so 700 of 0 to 100 gives 100%,
// while an infinite value gives no percentage at all. In the widest range the difference of the
// ends, 2e308, is more than a double holds, and dividing by the resulting infinity would give 0%.
// The right share is 1.5e308 of 2e308, which is 75%.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileBars,
    ::testing::Values(BarCase{"no number", "AXValue=nan AXMinValue=0 AXMaxValue=1", kStatus},
                      BarCase{"an infinite value", "AXValue=inf AXMinValue=0 AXMaxValue=1", kStatus},
                      BarCase{"below its range", "AXValue=-5 AXMinValue=0 AXMaxValue=1", std::string("0%\n") + kStatus},
                      BarCase{"above its range", "AXValue=700 AXMinValue=0 AXMaxValue=100",
                              std::string("100%\n") + kStatus},
                      BarCase{"a minimum above the maximum", "AXValue=0.5 AXMinValue=1 AXMaxValue=0", kStatus},
                      BarCase{"an empty range", "AXValue=1 AXMinValue=1 AXMaxValue=1", kStatus},
                      BarCase{"a range of no number", "AXValue=0.5 AXMinValue=0 AXMaxValue=nan", kStatus},
                      BarCase{"an infinite range", "AXValue=0 AXMinValue=-inf AXMaxValue=inf", kStatus},
                      BarCase{"the widest range", "AXValue=5e307 AXMinValue=-1e308 AXMaxValue=1e308",
                              std::string("75%\n") + kStatus}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(HostileTexts, AMegabyteStatusWithAnOverrideIsPostedBoundedAndInOrder) {
  // The override stands near the start, so its removal and the cut are both seen in one body.
  const std::string status = "copying \u202Etxt.exe " + std::string(1 << 20, 'x');
  // The percentage line counts toward the bound too: these 20 bytes leave kKept - 20 for the
  // letters. The 14% comes from the captured bar at 0.14.
  const std::string shown = "14%\ncopying txt.exe ";
  const std::string progress =
      "File Copy Progress: " + shown + std::string(kKept - shown.size(), 'x') + kEllipsis + " [thunar]";
  Strings posted = playThunarCopy(capturedWindow("thunar-one-job"), statusBecomes(status));
  // Stops here if a notification is absent, since both are indexed below.
  ASSERT_EQ(posted.size(), 2u);
  // Not the whole text on a failure: it is a megabyte.
  EXPECT_TRUE(posted[0] == progress) << posted[0].substr(0, 80) << "... (" << posted[0].size() << " bytes)";
  EXPECT_EQ(posted[1], "File Copy Complete:  [thunar]");
}

constexpr const char* kErrorDialogWithAnOverride =
    "++AXWindow AXTitle=\"Question\" AXSubrole=\"AXDialog\"\n"
    "++++AXStaticText AXValue=\"Error splicing \u202Etxt.exe.\"\n"
    "++++AXStaticText AXValue=\"Transport endpoint is not connected.\"\n"
    "++++AXButton AXTitle=\"Cancel\"\n";

TEST(HostileTexts, AnErrorTextIsToldWithoutItsOverride) {
  // The dialog opens and goes at once, and the window follows. One failure is expected with both
  // dialog texts on lines of their own, and neither a progress nor a completion beside it.
  EXPECT_EQ(playThunarCopy(capturedWindow("thunar-one-job"),
                           [](WatchedFileManager& world, pid_t thunar, Element*) {
                             world.desktop.destroy(world.open(thunar, kErrorDialogWithAnOverride).get());
                           }),
            Strings{"File Copy Failed: Error splicing txt.exe.\nTransport endpoint is not connected. [thunar]"});
}

// The Finder's bar holds single-precision numbers: one beyond them is still at an end.
TEST(HostileBarsOfTheFinder, BeyondSinglePrecisionAreAtTheirEnds) {
  // A float ends near 3.4e38, so 1e308 would become infinite in one, and an infinite value must
  // not cost the Finder's bar its percentage. Each value gets a world of its own, so one posted
  // notification is expected each time.
  for (auto [value, percent] : {std::pair{1e308, "100%"}, std::pair{-1e308, "0%"}}) {
    WatchedFinder world;
    Ref<Element> window = world.finder.openCopyWindow({.progress = value});
    world.desktop.runLoop().advance(7);
    world.finder.setStatus(window.get(), "About a minute");
    world.settle();
    ASSERT_EQ(world.notifications.posted().size(), 1u) << value;
    EXPECT_EQ(world.notifications.posted().front().description->text(), std::string(percent) + "\nAbout a minute");
  }
}

}  // namespace
