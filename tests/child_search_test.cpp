// One-level child search, and the regular-expression match it uses.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "accessibility/UIElement.h"
#include "platform/base/ReleaseScope.h"
#include "platform/base/Regex.h"
#include "platform/sim/Desktop.h"
#include "support/SimulatedApp.h"

using namespace platform;
using platform::sim::Request;

namespace {

// A copy window: two static texts, buttons with and without a subrole, a child whose value
// is a number rather than text.
constexpr const char* kTree = R"(AXApplication #app AXTitle="Finder"
++AXWindow #window AXTitle="Copy"
++++AXButton #close AXSubrole="AXCloseButton" AXTitle="A" AXEnabled=false @AXPress="press"
++++AXStaticText #first AXValue="Copying 3 items" AXTitle="B"
++++AXButton #plain AXTitle="A"
++++AXStaticText #second AXValue="About a minute" AXTitle="C"
++++AXProgressIndicator #bar AXValue=42
++AXWindow #empty AXTitle="Copy"
++AXWindow #actions AXTitle="Actions"
++++AXButton #noRequired AXTitle="Go"
++++AXButton #refuses AXTitle="Go" AXEnabled=false
++++AXButton #presses AXTitle="Go" AXEnabled=true @AXPress
)";

// The three overloads give each kind of result one text form, so a single table can hold the
// expected results of members with different return types. An empty array becomes "array of 0",
// which keeps it apart from "null".
std::string outcome(const Ref<Element>& element) { return element ? "element" : "null"; }
std::string outcome(const Ref<Array>& array) { return array ? "array of " + std::to_string(array->count()) : "null"; }
std::string outcome(std::int32_t result) { return std::to_string(result); }

// Each test starts from the same launched tree, with `window` holding the first of the two windows
// titled "Copy" and the request counts at zero.
class ChildSearchTest : public SimulatedApp {
 protected:
  void SetUp() override {
    // A fatal assertion inside launch only leaves launch itself. The macro makes SetUp stop as
    // well, so no test looks up elements in an application that did not start.
    ASSERT_NO_FATAL_FAILURE(launch(kTree));
    window = element("window");
    // Launching and looking up the window may send requests of their own. Clearing them here lets
    // the tests below state exact totals.
    desktop.resetRequests();
  }

  Ref<Element> window;
};

TEST_F(ChildSearchTest, FirstMatchIsTheFirstInListOrderAndAllMatchesKeepThatOrder) {
  Ref<Element> first = element("first"), second = element("second");
  // The comparison is between pointers: the search must hand back the very object that the lookup
  // of "first" gives, not just an equal one.
  EXPECT_EQ(copyElementInChildren(window.get(), str("AXRole"), str("AXStaticText")).get(), first.get());
  EXPECT_EQ(copyRoleElementInChildren(window.get(), str("AXStaticText")).get(), first.get());
  Ref<Array> texts = copyElementsInChildren(window.get(), str("AXRole"), str("AXStaticText"));
  ASSERT_TRUE(texts);
  EXPECT_TRUE(texts->isMutable());
  // This has to be fatal, because the two at() calls below need both entries to exist.
  ASSERT_EQ(texts->count(), 2u);
  EXPECT_EQ(texts->at(0), first.get());
  EXPECT_EQ(texts->at(1), second.get());
}

TEST_F(ChildSearchTest, MatchingIsByEqualityOfValuesNotIdentity) {
  // A string created here is a different object from the one the tree holds, so a search that
  // compared pointers would miss the close button.
  Ref<String> wanted = String::create("AXCloseButton");
  EXPECT_EQ(copyElementInChildren(window.get(), str("AXSubrole"), wanted.get()).get(), element("close").get());
  // The bar's value is written as 42 in the tree, and the wanted one is made as the floating
  // number 42.0. They must still count as equal.
  Ref<Number> fortyTwo = Number::floating(42.0);
  EXPECT_EQ(copyElementInChildren(window.get(), str("AXValue"), fortyTwo.get()).get(), element("bar").get());
}

TEST_F(ChildSearchTest, AChildWithoutTheAttributeNeverMatches) {
  // Only the close button has a subrole; the others' missing values must not equal a null wanted value.
  EXPECT_FALSE(copyElementInChildren(window.get(), str("AXSubrole"), nullptr));
  // The list was readable, so a search for all matches answers with an empty array here. Null is
  // kept for a list that can't be read.
  EXPECT_EQ(outcome(copyElementsInChildren(window.get(), str("AXSubrole"), nullptr)), "array of 0");
  EXPECT_EQ(outcome(copyElementsInChildren(window.get(), str("AXSubrole"), str("AXCloseButton"))), "array of 1");
  EXPECT_FALSE(copyRoleElementInChildren(window.get(), nullptr));
}

TEST_F(ChildSearchTest, NullOrEmptyAttributeNameReadsNothingAndMatchesNothing) {
  // Null and "" must behave alike, so both go through the same checks.
  for (const String* attribute : std::initializer_list<const String*>{nullptr, str("")}) {
    desktop.resetRequests();
    EXPECT_FALSE(copyElementInChildren(window.get(), attribute, str("AXButton")));
    EXPECT_EQ(desktop.totalRequests(), 1u) << "the children list only";
    desktop.resetRequests();
    // Here the null or empty name is the required attribute, while the role test is valid. Two of
    // the five children are buttons and pass it, yet neither counts as having the required
    // attribute, hence -1.
    EXPECT_EQ(performActionInChildren(window.get(), str("AXRole"), str("AXButton"), str("AXPress"), attribute), -1);
    // Reading the unusable name for the two buttons would make the total 8 instead of 6.
    EXPECT_EQ(desktop.totalRequests(), 1u + 5u) << "the list and every child's role, no required attribute";
  }
}

TEST_F(ChildSearchTest, ThePseudoAttributeActionsIsSearchedAsAWholeText) {
  // The text for "actions" has a line break after the action's name, and the comparison takes in
  // the whole text. "AXPress" alone is therefore not equal to "AXPress\n", although it is
  // contained in it.
  EXPECT_EQ(copyElementInChildren(window.get(), str("actions"), str("AXPress\n")).get(), element("close").get());
  EXPECT_FALSE(copyElementInChildren(window.get(), str("actions"), str("AXPress")));
}

TEST_F(ChildSearchTest, MoreThan128MatchesAreAllReturnedInOrder) {
  // This window has no children in the tree, so the ones added below are its whole list and
  // position i of the result must be added[i].
  Ref<Element> many = element("empty");
  std::vector<Ref<Element>> added;
  // 300 is more than twice 128, so a result cut at 128, or continued only once to 256, would fail
  // the count.
  for (int i = 0; i < 300; ++i) added.push_back(desktop.addChild(many.get(), "AXStaticText"));
  Ref<Array> texts = copyElementsInChildren(many.get(), str("AXRole"), str("AXStaticText"));
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->count(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) EXPECT_EQ(texts->at(i), added[i].get()) << i;
}

TEST_F(ChildSearchTest, IndexMustLieWithinTheChildren) {
  struct Case {
    std::int32_t index;
    // The window has five children, so 4 is the last valid index and 5 is the first one past the
    // end. The negative and extreme values show that no index wraps round into the list.
    const char* id;  // null: no child
  } cases[] = {{0, "close"}, {4, "bar"}, {5, nullptr}, {-1, nullptr}, {INT32_MIN, nullptr}, {INT32_MAX, nullptr}};
  for (const Case& c : cases) {
    desktop.resetRequests();
    Ref<Element> child = copyIndexElementInChildren(window.get(), c.index);
    EXPECT_EQ(child.get(), c.id ? element(c.id).get() : nullptr) << c.index;
    // The count is the same for a bad index: the list is read before the index can be judged, and
    // the child found is not asked for anything.
    EXPECT_EQ(desktop.totalRequests(), 1u) << "only the children list is read";
    EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXChildren"), 1u);
  }
}

TEST_F(ChildSearchTest, TheFirstChildEqualToAnyTitleWinsWhateverTheTitlesOrder) {
  // "B" comes first in the titles, but the window's first child is titled "A", so the close button
  // wins. The children are walked on the outside and the titles are only a set to test against.
  Ref<Array> titles = Array::ofStrings({"B", "A"});
  EXPECT_EQ(copyTitleElementInChildren(window.get(), titles.get()).get(), element("close").get());
  // With a dictionary the keys serve as the titles and the numbers stored under them play no part.
  // "B" belongs to the second child and "C" to the fourth, so the second child is found.
  Ref<Dictionary> keys = Dictionary::create();
  keys->set("C", Number::integer(1));
  keys->set("B", Number::integer(2));
  EXPECT_EQ(copyTitleElementInChildren(window.get(), keys.get()).get(), element("first").get());
}

TEST_F(ChildSearchTest, NoTitlesMatchNothingYetEveryChildsTitleIsRead) {
  Ref<Array> none = Array::create();
  for (const Object* titles : std::initializer_list<const Object*>{nullptr, none.get()}) {
    desktop.resetRequests();
    EXPECT_FALSE(copyTitleElementInChildren(window.get(), titles));
    // Five reads for five children: the search has no shortcut for titles that can't match, and
    // callers pay the full cost.
    EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXTitle"), 5u);
  }
}

TEST_F(ChildSearchTest, ActionGoesToTheFirstMatchingChildThatHasTheRequiredAttribute) {
  // All three buttons in this window are titled "Go". They differ in whether they have AXEnabled
  // and whether they offer AXPress.
  Ref<Element> group = element("actions");
  Ref<Element> noRequired = element("noRequired"), refuses = element("refuses");
  // The first "Go" has no AXEnabled; the second has it (false counts as present) and refuses AXPress.
  EXPECT_EQ(performActionInChildren(group.get(), str("AXTitle"), str("Go"), str("AXPress"), str("AXEnabled")), 0);
  // The refusing button is asked once and the search ends there. It does not go on to the third
  // button, which would have accepted, so 0 means that a child was chosen and asked, not that the
  // action was performed.
  EXPECT_EQ(desktop.requestCount(Request::PerformAction, refuses.get()), 1u);
  EXPECT_EQ(desktop.requestCount(Request::PerformAction, noRequired.get()), 0u);
  EXPECT_EQ(desktop.requestCount(Request::PerformAction), 1u);
  EXPECT_TRUE(desktop.performedActions().empty()) << "the platform refused, yet the result is 0";
  // Two reads for each child that passes the first test: list + 2 + 2.
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue), 5u);
}

TEST_F(ChildSearchTest, NoChildPassingBothTestsGivesMinusOneAndNoAction) {
  Ref<Element> group = element("actions");
  // No child passes the first test here, as none is titled "Stop". In the next call all three pass
  // it, but none has a subrole, so the second test rejects each of them.
  EXPECT_EQ(performActionInChildren(group.get(), str("AXTitle"), str("Stop"), str("AXPress"), str("AXEnabled")), -1);
  EXPECT_EQ(performActionInChildren(group.get(), str("AXTitle"), str("Go"), str("AXPress"), str("AXSubrole")), -1);
  EXPECT_EQ(desktop.requestCount(Request::PerformAction), 0u);
}

TEST_F(ChildSearchTest, OnlyTheListAndOneValuePerChildLookedAtAreRequested) {
  copyElementsInChildren(window.get(), str("AXRole"), str("AXButton"));
  // A search for all matches can't stop early: one read for the list and one for each of the five
  // children.
  EXPECT_EQ(desktop.totalRequests(), 1u + 5u);
  desktop.resetRequests();
  copyElementInChildren(window.get(), str("AXTitle"), str("B"));  // the second child
  // A search for one match stops at its match. The close button and the first text are read, and
  // the three children after them are not.
  EXPECT_EQ(desktop.totalRequests(), 1u + 2u);
}

// Every member against an element whose children list cannot be read, and one without children.
TEST_F(ChildSearchTest, AnUnreadableListGivesNullAndAnEmptyOneGivesNothingFound) {
  struct Member {
    const char* name;
    // The lambda that uses `titles` captures it and the others capture nothing, so their types
    // differ. std::function lets them share one array.
    std::function<std::string(Element*)> run;
    const char* unreadable;
    const char* empty;
  };
  Ref<Array> titles = Array::ofStrings({"A"});
  const Member members[] = {
      {"copyElementInChildren", [](Element* e) { return outcome(copyElementInChildren(e, str("AXRole"), str("AXButton"))); }, "null", "null"},
      {"copyElementsInChildren", [](Element* e) { return outcome(copyElementsInChildren(e, str("AXRole"), str("AXButton"))); }, "null", "array of 0"},
      {"copyElementsInChildrenByRegex", [](Element* e) { return outcome(copyElementsInChildrenByRegex(e, str("AXRole"), str("Button"))); }, "null", "array of 0"},
      {"copyRoleElementInChildren", [](Element* e) { return outcome(copyRoleElementInChildren(e, str("AXButton"))); }, "null", "null"},
      {"copyTitleElementInChildren", [&](Element* e) { return outcome(copyTitleElementInChildren(e, titles.get())); }, "null", "null"},
      {"copyIndexElementInChildren", [](Element* e) { return outcome(copyIndexElementInChildren(e, 0)); }, "null", "null"},
      {"performActionInChildren", [](Element* e) { return outcome(performActionInChildren(e, str("AXRole"), str("AXButton"), str("AXPress"), str("AXRole"))); }, "-1", "-1"},
  };
  Ref<Element> empty = element("empty");
  // The failure is set for this window's children alone, so the empty window's list can still be
  // read in the same loop.
  desktop.failRequest(Request::CopyAttributeValue, window.get(), "AXChildren");
  for (const Member& member : members) {
    expectNothingLeft([&] { EXPECT_EQ(member.run(window.get()), member.unreadable) << member.name; });
    expectNothingLeft([&] { EXPECT_EQ(member.run(empty.get()), member.empty) << member.name; });
    // A null element has no column of its own: it must give the same result as a list that can't
    // be read.
    expectNothingLeft([&] { EXPECT_EQ(member.run(nullptr), member.unreadable) << member.name; });
  }
}

TEST_F(ChildSearchTest, NoHandleOrValueOutlivesASearch) {
  // Created outside the measured calls, so that what each of them leaves behind is down to the
  // search alone.
  Ref<Array> titles = Array::ofStrings({"C"});
  // The result is thrown away inside the lambda, which releases its reference before the check is
  // made. Whatever is still alive then was kept by the search.
  expectNothingLeft([&] { copyElementInChildren(window.get(), str("AXRole"), str("AXStaticText")); });
  expectNothingLeft([&] { copyElementsInChildren(window.get(), str("AXRole"), str("AXStaticText")); });
  expectNothingLeft([&] { copyElementsInChildrenByRegex(window.get(), str("AXValue"), str("^Cop")); });
  expectNothingLeft([&] { copyRoleElementInChildren(window.get(), str("AXProgressIndicator")); });
  expectNothingLeft([&] { copyTitleElementInChildren(window.get(), titles.get()); });
  expectNothingLeft([&] { copyIndexElementInChildren(window.get(), 2); });
  expectNothingLeft([&] {
    performActionInChildren(window.get(), str("AXRole"), str("AXButton"), str("AXPress"), str("AXEnabled"));
  });
  expectNothingLeft([&] { copyApplicationWindowWithName(pid, str("Actions")); });
}

TEST_F(ChildSearchTest, ARegexSearchTestsEveryChildAndPassesOverValuesThatAreNotText) {
  Ref<Element> first = element("first"), second = element("second");
  // The two texts begin with "Copying" and "About", one for each branch. The other children have
  // no text value and are left out of the result.
  Ref<Array> matches = copyElementsInChildrenByRegex(window.get(), str("AXValue"), str("^(Copy|Abo)"));
  ASSERT_TRUE(matches);
  ASSERT_EQ(matches->count(), 2u);
  EXPECT_EQ(matches->at(0), first.get());
  EXPECT_EQ(matches->at(1), second.get());
  // The progress bar's value is a number: it matches nothing, and the search goes on.
  EXPECT_EQ(outcome(copyElementsInChildrenByRegex(window.get(), str("AXValue"), str("4"))), "array of 0");
  // An invalid expression gives an empty array rather than null, so a caller can't tell it from a
  // valid expression that found nothing.
  EXPECT_EQ(outcome(copyElementsInChildrenByRegex(window.get(), str("AXValue"), str("(unclosed"))), "array of 0");
}

TEST_F(ChildSearchTest, ApplicationWindowIsTheFirstWithThatTitle) {
  // Two windows have the title "Copy", and the earlier one in the tree must be returned.
  EXPECT_EQ(copyApplicationWindowWithName(pid, str("Copy")).get(), window.get());
  EXPECT_EQ(copyApplicationWindowWithName(pid, str("Actions")).get(), element("actions").get());
  // Titles are compared with their case, so "copy" finds neither of them.
  EXPECT_FALSE(copyApplicationWindowWithName(pid, str("copy")));
  EXPECT_FALSE(copyApplicationWindowWithName(pid, nullptr));
}

TEST_F(ChildSearchTest, ApplicationWindowsThatCannotBeReadGiveNullAndLeaveNothing) {
  // No element is named here, unlike the failure set for one window's children above.
  desktop.failRequest(Request::CopyAttributeValue, nullptr, "AXWindows");
  expectNothingLeft([&] { EXPECT_FALSE(copyApplicationWindowWithName(pid, str("Copy"))); });
  // The second way to fail: a process id that is not the launched application's.
  expectNothingLeft([&] { EXPECT_FALSE(copyApplicationWindowWithName(pid + 1000, str("Copy"))); });
}

// --- the regular-expression match ---

TEST(RegexTest, DialectTable) {
  // One text is written as "a\xFF" "b" in two pieces because a hexadecimal escape takes in every
  // hex digit after it, and b is such a digit. Joined, it would be one escape that is out of
  // range.
  struct Case {
    const char* text;
    const char* expression;
    bool matches;
  } cases[] = {
      {"Copying 3 items", "3 item", true},        // anywhere in the text
      {"Copying 3 items", "^3", false},           // anchored
      {"Copying 3 items", "items$", true},
      {"Copying 3 items", "\\d+ items", true},    // Perl classes
      {"Copying 3 items", "copying", false},      // case matters
      {"Copying 3 items", "(?i)copying", true},
      {"\xC3\xA9t\xC3\xA9", "^.{3}$", true},       // UTF-8: "été" is three characters
      {"a\xFF" "b", "b", true},                    // invalid UTF-8 is still searched
      {"abc", "", true},
      {"abc", "(unclosed", false},                // invalid expression
      {"abc", "a\\Cc", false},                    // \C is not accepted
      {"abc", "\xFF", false},                     // an expression that is not UTF-8
  };
  for (const Case& c : cases) {
    Ref<String> text = String::create(c.text);
    Ref<String> expression = String::create(c.expression);
    EXPECT_EQ(isMatchedByRegex(text.get(), expression.get()), c.matches) << c.text << " ~ " << c.expression;
  }
}

TEST(RegexTest, ValuesThatAreNotTextAndNullExpressionsMatchNothing) {
  Ref<Number> number = Number::integer(4);
  Ref<String> text = String::create("4");
  // The number 4 is not turned into the text "4" for the match.
  EXPECT_FALSE(isMatchedByRegex(number.get(), str("4")));
  // The expression .* matches every text, even an empty one, so only the missing text can make
  // this false.
  EXPECT_FALSE(isMatchedByRegex(nullptr, str(".*")));
  EXPECT_FALSE(isMatchedByRegex(text.get(), nullptr));
  // A null expression is invalid, whereas an empty one is valid and matches, as the table above
  // shows for "abc".
  EXPECT_FALSE(Regex(nullptr).isValid());
  EXPECT_TRUE(Regex(str("4")).isValid());
}

// Long texts and expressions that backtrack without end give an answer in bounded time.
TEST(RegexTest, PathologicalSearchesEndWithoutCrashingOrHanging) {
  // 1 << 20 is 1,048,576 letters. None of them is a b, c or d, so the expressions that need one
  // can't match.
  const std::string run(1 << 20, 'a');
  Ref<String> text = String::create(run);
  Ref<String> found = String::create(run + "b");
  Ref<String> shorter = String::create(run.substr(0, 100'000));
  struct Case {
    // The table holds plain pointers, so the strings made above must stay alive until the loop is
    // done.
    const String* text;
    const char* expression;
    bool matches;
  } cases[] = {
      {text.get(), "(a*)*b", false},
      {found.get(), "a+b", true},
      {text.get(), "(a*)*[bc]", false},          // exponential at every start
      {text.get(), "(?:a|a){0,15}[cd]", false},  // a backtracking matcher's worst case at every start
      {shorter.get(), "(a|b)*$", true},          // 100,000 nested backtracking points: no stack overflow
      {text.get(), "(a|b)*$", true},             // ten times as many: still the right answer
  };
  for (const Case& c : cases) {
    // The clock starts afresh for each case, so a slow one can't use up the time of the next.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(isMatchedByRegex(c.text, str(c.expression)), c.matches) << c.expression;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.expression;
  }
}

// Time grows with the text, not with how the expression could backtrack, and no cut-off turns a
// match into a "no match": each of these took seconds or gave the wrong answer with a per-match
// step budget.
TEST_F(ChildSearchTest, ARegexSearchTakesTimeLinearInItsTextsAndIsExact) {
  // From any start, \d+ runs to the "x" and then fails at $. Retrying from each of the 80,000
  // digits would take 80,000 + 79,999 + ... + 1 steps, about 3.2 thousand million.
  const std::string digits(80'000, '7');
  Ref<String> longDigits = String::create(digits + "x");
  // 4 << 20 is 4,194,304 letters, and the only match begins right after them. Giving up part of
  // the way would report false.
  Ref<String> longRun = String::create(std::string(4 << 20, 'a') + "xz");
  struct Case {
    const String* text;
    const char* expression;
    bool matches;
  } cases[] = {
      {longDigits.get(), "\\d+$", false},  // quadratic when retried from every start
      {longRun.get(), "[ab]y|xz", true},   // the match lies past any memory or step bound
  };
  // One clock covers both long texts and the hundred children, so the limit at the end applies to
  // their sum.
  auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) EXPECT_EQ(isMatchedByRegex(c.text, str(c.expression)), c.matches) << c.expression;

  // A budget per match is spent once per child: a hundred children multiply it.
  Ref<Element> many = element("empty");
  // Thirty letters can be split into pieces of one and two in 1,346,269 ways, and the "!" makes $
  // fail after each. A matcher that tried them all would do so again for every child.
  for (int i = 0; i < 100; ++i) {
    Ref<Element> child = desktop.addChild(many.get(), "AXStaticText");
    desktop.setAttribute(child.get(), "AXValue", String::create(std::string(30, 'a') + "!"));
  }
  EXPECT_EQ(outcome(copyElementsInChildrenByRegex(many.get(), str("AXValue"), str("(a|aa)+$"))), "array of 0");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(RegexTest, WhatTheDialectDoesNotHaveMatchesNothing) {
  // In a dialect that has these constructs, each of the expressions would match "aab". A false
  // result therefore shows that the expression was rejected, not that the text failed to fit.
  const char* unsupported[] = {"(a)\\1", "a(?=b)", "a(?!c)", "(?<=a)b", "(?<!c)b", "a++", "(?>a)b"};
  Ref<String> text = String::create("aab");
  for (const char* expression : unsupported) {
    EXPECT_FALSE(Regex(str(expression)).isValid()) << expression;
    EXPECT_FALSE(isMatchedByRegex(text.get(), str(expression))) << expression;
  }
  // Quoted, \C is only a backslash and a letter.
  Ref<String> quoted = String::create("a\\Cc");
  // Between \Q and \E the backslash is literal, so the match is the \C inside the text. Outside
  // the quotes the same two characters make an expression invalid.
  EXPECT_TRUE(isMatchedByRegex(quoted.get(), str("\\Q\\C\\E")));
}

}  // namespace
