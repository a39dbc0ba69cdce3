// Reading attributes with the toolkit's pseudo-attributes, and the plain description texts.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "accessibility/UIElement.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"
#include "tests/support/WorldTest.h"

using namespace platform;
using platform::sim::Request;

namespace {

// Runs the attribute readers, the description texts and the parent walks against one small
// simulated Finder tree, and compares both what they return and which requests they cost. The
// fixture launches this tree anew for each test, and the tests find elements by the #id given
// here. Tests that count requests reset the log before the call they measure. The elements under
// the window differ in title, description and actions, and the expected texts turn on those
// differences.
constexpr const char* kTree = R"(AXApplication #app AXTitle="Finder"
++AXWindow #window AXTitle="Copy"
++++AXButton #ok AXTitle="OK" @AXPress="press" @AXCancel="cancel" @AXRaise="raise"
++++AXButton #close AXTitle="" AXDescription="Close"
++++AXButton #empty AXTitle=""
++++AXButton #bare
++++AXGroup #quiet
)";

class Reading : public WorldTest<DesktopOnly> {
 protected:
  void SetUp() override {
    pid = desktop.launch({"com.apple.finder", "Finder", "/System/Library/CoreServices/Finder.app"}, kTree);
    // A fatal failure here keeps the test body from running, so no element is looked up with a pid
    // that belongs to no process.
    ASSERT_GT(pid, 0) << desktop.lastError();
  }
  Element* element(const char* id) { return WorldTest::element(pid, id); }
  // Null becomes "<null>", so a missing value and an empty string compare as different texts.
  std::string text(const Object* value) { return value ? value->description() : "<null>"; }

  pid_t pid = -1;
};

TEST_F(Reading, NullOrEmptyNameGivesNullWithoutAskingThePlatform) {
  Element* ok = element("ok");
  desktop.resetRequests();
  EXPECT_FALSE(copyValueOfExistingAttribute(nullptr, ok));
  EXPECT_FALSE(copyValueOfExistingAttribute(String::create("").get(), ok));
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

TEST_F(Reading, ReadsPlatformAttributesOwned) {
  Ref<Object> title = copyValueOfExistingAttribute(str("AXTitle"), element("ok"));
  EXPECT_EQ(text(title.get()), "OK");
  EXPECT_FALSE(copyValueOfExistingAttribute(str("AXTitle"), element("bare")));
}

// The last action ends in a line break too. An element without actions gives an empty string, not
// null, which text() would show as "<null>"; null is kept for a request that fails.
TEST_F(Reading, ActionsPseudoAttributeListsOneActionPerLine) {
  EXPECT_EQ(text(copyValueOfExistingAttribute(str("actions"), element("ok")).get()), "AXPress\nAXCancel\nAXRaise\n");
  EXPECT_EQ(text(copyValueOfExistingAttribute(str("actions"), element("bare")).get()), "");
  desktop.failRequest(Request::CopyActionNames, element("ok"));
  EXPECT_FALSE(copyValueOfExistingAttribute(str("actions"), element("ok")));
}

TEST_F(Reading, LineagePseudoAttributeIsTheLineageText) {
  EXPECT_EQ(text(copyValueOfExistingAttribute(str("lineage"), element("window")).get()),
            "<AXApplication: \"Finder\">\n <AXWindow: \"Copy\">\n");
}

// Pseudo-attribute names are matched with their case: "Lineage" is looked up as an ordinary
// attribute, which this element lacks, and no action names are asked for.
TEST_F(Reading, CapitalisedPseudoNamesGoToThePlatform) {
  desktop.resetRequests();
  EXPECT_FALSE(copyValueOfExistingAttribute(str("Lineage"), element("ok")));
  EXPECT_FALSE(copyValueOfExistingAttribute(str("Actions"), element("ok")));
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "Lineage"), 1u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "Actions"), 1u);
  EXPECT_EQ(desktop.requestCount(Request::CopyActionNames), 0u);
}

TEST_F(Reading, StructuredAndScalarValueTexts) {
  struct Case {
    Ref<Object> value;
    bool verbose;
    const char* want;
  };
  const Case cases[] = {
      {AXValueCreate(CGPoint{3, 4.5}), false, "x=3 y=4.5"},
      {AXValueCreate(CGPoint{3, 4.5}), true, "<AXPointValue x=3 y=4.5>"},
      {AXValueCreate(CGSize{300, 200}), false, "w=300 h=200"},
      {AXValueCreate(CGSize{300, 200}), true, "<AXSizeValue w=300 h=200>"},
      {AXValueCreate(CGRect{{1, 2}, {3, 4}}), false, "x=1 y=2 w=3 h=4"},
      {AXValueCreate(CGRect{{1, 2}, {3, 4}}), true, "<AXRectValue  x=1 y=2 w=3 h=4>"},
      {AXValueCreate(CFRange{2, 5}), false, "pos=2 len=5"},
      {AXValueCreate(CFRange{2, 5}), true, "<AXRangeValue pos=2 len=5>"},
      {AXValueCreate(CGPoint{1234567, 0.0001}), false, "x=1.23457e+06 y=0.0001"},
      {AXValue::createUnreadable(kAXValueCGRectType), false, "AXValue???"},
      {AXValueCreate(kAXErrorNoValue), true, "AXValue???"},
      {Number::integer(42), false, "42"},
      {Number::integer(-7), false, "-7"},
      {Number::floating(0.5), false, "0.500000"},
      {Number::floating(3e9), false, "3000000000.000000"},
      {Number::integer(3000000000), false, "3000000000.000000"},
      {Number::floating(-2147483648.0), false, "-2147483648"},
      {Number::floating(NAN), false, "nan"},
      {Ref<Object>::retain(Number::boolean(true)), false, "1"},
      {Ref<Object>::retain(Number::boolean(false)), false, "0"},
      {Date::create(5), false, "AXValue???"},
  };
  for (const Case& c : cases) EXPECT_EQ(stringDescriptionOfAXValue(c.value.get(), c.verbose)->text(), c.want) << c.want;
  Ref<String> same = String::create("itself");
  // Compares pointers: a string comes back as the same object, not as a copy.
  EXPECT_EQ(stringDescriptionOfAXValue(same.get(), true), same.get());
}

TEST_F(Reading, DescriptionsOfValues) {
  EXPECT_EQ(descriptionOfValue(nullptr, true), nullptr);
  std::vector<Ref<Object>> twelve(12, Number::integer(1));
  EXPECT_EQ(descriptionOfValue(Array::create(twelve).get(), false)->text(), "<array of size 12>");
  EXPECT_EQ(descriptionOfValue(Array::create(twelve).get(), true)->text(), "<array of size 12>");
  EXPECT_EQ(descriptionOfValue(AXValueCreate(CGPoint{3, 4.5}).get(), true)->text(), "<AXPointValue x=3 y=4.5>");
  Ref<Date> date = Date::create(5);
  EXPECT_EQ(descriptionOfValue(date.get(), false)->text(), date->description());
  // An empty title gives way to the description, as for "close". With neither, an empty title
  // still leaves its quotes, while an element that has no title at all shows its role alone.
  const std::pair<const char*, const char*> elements[] = {
      {"ok", "<AXButton: \"OK\">"},
      {"close", "<AXButton: \"Close\">"},
      {"empty", "<AXButton: \"\">"},
      {"bare", "<AXButton>"},
  };
  for (auto [id, want] : elements) EXPECT_EQ(descriptionOfValue(element(id), false)->text(), want) << id;
}

// The role is read first, and when that fails the title is not asked for.
TEST_F(Reading, ElementWhoseRoleCannotBeReadGetsThePlatformDescription) {
  Element* ok = element("ok");
  desktop.failRequest(Request::CopyAttributeValue, ok, "AXRole");
  desktop.resetRequests();
  EXPECT_EQ(descriptionOfValue(ok, false)->text(), ok->description());
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXTitle"), 0u);
}

// Each level is indented by one more space than its parent and ends in a line break. A null
// element gives an empty list and an empty text, not null.
TEST_F(Reading, LineageGoesFromTheTopDown) {
  Array* top = lineageOfUIElement(element("app"));
  ASSERT_EQ(top->count(), 1u);
  EXPECT_EQ(text(top->at(0)), "<AXApplication: \"Finder\">");
  EXPECT_EQ(lineageDescriptionOfUIElement(element("ok"))->text(),
            "<AXApplication: \"Finder\">\n <AXWindow: \"Copy\">\n  <AXButton: \"OK\">\n");
  EXPECT_EQ(lineageOfUIElement(nullptr)->count(), 0u);
  EXPECT_EQ(lineageDescriptionOfUIElement(nullptr)->text(), "");
}

// The description is asked for at the button alone, because its title is empty; the window and the
// application have titles. The application is asked for its parent as well, and finding none ends
// the walk.
TEST_F(Reading, LineageAsksRoleTitleDescriptionThenParentPerLevel) {
  Element* close = element("close");
  desktop.resetRequests();
  lineageOfUIElement(close);
  std::vector<std::string> asked;
  for (const auto& request : desktop.requestLog()) asked.push_back(request.name);
  const std::vector<std::string> want = {"AXRole", "AXTitle", "AXDescription", "AXParent",  // the button
                                         "AXRole", "AXTitle", "AXParent",                   // the window
                                         "AXRole", "AXTitle", "AXParent"};                  // the application
  EXPECT_EQ(asked, want);
}

// Role and parent of a level come in one request: three levels cost three requests, and the total
// shows that nothing else was asked.
TEST_F(Reading, RoleLineageMakesOneRequestPerLevel) {
  desktop.resetRequests();
  Array* roles = roleLineageOfUIElement(element("ok"));
  EXPECT_EQ(roles->description(), "(AXApplication, AXWindow, AXButton)");
  EXPECT_EQ(desktop.requestCount(Request::CopyMultipleAttributeValues), 3u);
  EXPECT_EQ(desktop.totalRequests(), 3u);
}

TEST_F(Reading, RoleLineageSkipsWhatCannotBeRead) {
  Element* ok = element("ok");
  // Failing just the role drops that name, and the walk still reaches the parents. Failing the
  // whole request, as below, loses the parent too, so the walk ends with nothing.
  desktop.failRequest(Request::CopyMultipleAttributeValues, ok, "AXRole");
  EXPECT_EQ(roleLineageOfUIElement(ok)->description(), "(AXApplication, AXWindow)");
  desktop.clearFailures();
  desktop.failRequest(Request::CopyMultipleAttributeValues, ok);
  EXPECT_EQ(roleLineageOfUIElement(ok)->count(), 0u);
  Element* gone = element("quiet");
  desktop.destroy(gone);
  EXPECT_EQ(roleLineageOfUIElement(gone)->count(), 0u);
  // A destroyed element still appears in its own lineage, under the platform's description,
  // whereas the role lineage leaves it out.
  EXPECT_EQ(lineageOfUIElement(gone)->description(), "(" + gone->description() + ")");
}

// A walk ends at an element it has met before. From a it goes to b, whose parent is a again, so
// two levels remain, b on top. An element that is its own parent gives one level.
TEST_F(Reading, ParentLoopsEnd) {
  Element* a = element("ok");
  Element* b = element("bare");
  desktop.setAttribute(a, "AXParent", Ref<Object>::retain(b));
  desktop.setAttribute(b, "AXParent", Ref<Object>::retain(a));
  EXPECT_EQ(lineageDescriptionOfUIElement(a)->text(), "<AXButton>\n <AXButton: \"OK\">\n");
  EXPECT_EQ(roleLineageOfUIElement(a)->count(), 2u);
  Element* self = element("empty");
  desktop.setAttribute(self, "AXParent", Ref<Object>::retain(self));
  EXPECT_EQ(lineageOfUIElement(self)->count(), 1u);
}

TEST_F(Reading, MillionLevelChainsNeitherOverflowNorStop) {
  desktop.setRecording(false);
  constexpr int kDepth = 1'000'000;
  Ref<Element> leaf = desktop.element(pid, "app");
  // Each new group becomes the parent of the next, which makes one chain straight under the
  // application: kDepth groups and the application itself give kDepth + 1 levels.
  for (int i = 0; i < kDepth; ++i) leaf = desktop.addChild(leaf.get(), "AXGroup");
  held.push_back(leaf);
  {
    // Releases what the two walks borrowed at the closing brace; otherwise the handle count below
    // could include objects still waiting for the test's outer scope.
    ReleaseScope inner;
    Array* roles = roleLineageOfUIElement(leaf.get());
    ASSERT_EQ(roles->count(), kDepth + 1u);
    EXPECT_EQ(text(roles->at(0)), "AXApplication");
    Array* lineage = lineageOfUIElement(leaf.get());
    ASSERT_EQ(lineage->count(), kDepth + 1u);
    EXPECT_EQ(text(lineage->at(1)), "<AXGroup>");
  }
  EXPECT_EQ(desktop.liveHandles(), held.size());
}

}  // namespace
