// The inspection class's attribute access: listed attributes only, borrowed results,
// failure results for every failure.

#include <gtest/gtest.h>

#include "accessibility/UIElementUtilities.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"
#include "support/SimulatedApp.h"

using namespace platform;
using platform::sim::Request;
using U = UIElementUtilities;

namespace {

// Checks the inspection class against one small simulated tree, comparing each result with the
// number and kind of platform requests it cost. A read asks for the element's attribute names
// first and for the value only when the name is among them, and the title, role and parent
// shortcuts follow the same rule. Failures come back as null, false or zero without an error code.
// Results are borrowed from the current release scope, while the fixture owns the elements it
// looks up.
constexpr const char* kTree = R"(AXApplication #app AXTitle="Finder"
++AXWindow #window AXTitle="Copy" @AXRaise="raise"
++++AXStaticText #text AXValue="3 items" AXTitle?="unlisted" !AXWindow
++++AXButton #button AXTitle="OK" AXEnabled*=true @AXPress="press" @AXCancel
)";

class AttributeAccessTest : public SimulatedApp {
 protected:
  void SetUp() override {
    // A fatal failure inside launch would return from launch alone; the wrapper makes SetUp stop
    // as well, before elements are looked up in a tree that does not exist.
    ASSERT_NO_FATAL_FAILURE(launch(kTree));
    app = element("app");
    window = element("window");
    text = element("text");
    button = element("button");
    // Looking up the elements must not count, so each test starts from zero requests.
    desktop.resetRequests();
  }

  // Owning references keep these handles alive for the whole test, even after an element is
  // destroyed on the desktop.
  Ref<Element> app, window, text, button;
};

const String* textOf(const Object* value) { return as<String>(value); }

TEST_F(AttributeAccessTest, AListedAttributeCostsTwoRequestsAnUnlistedOneOne) {
  EXPECT_TRUE(str("3 items")->isEqualToString(textOf(U::valueOfAttribute_ofUIElement(str("AXValue"), text.get()))));
  EXPECT_EQ(desktop.totalRequests(), 2u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeNames), 1u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXValue"), 1u);

  desktop.resetRequests();
  // The element would answer AXTitle but does not list it, and it lacks AXWindow altogether.
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("AXTitle"), text.get()), nullptr);
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("AXWindow"), text.get()), nullptr);
  // Two reads cost one name request each and go no further, because neither name was listed.
  EXPECT_EQ(desktop.totalRequests(), 2u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue), 0u);
}

TEST_F(AttributeAccessTest, NamesAreAskedAnewOnEveryRead) {
  EXPECT_NE(U::valueOfAttribute_ofUIElement(str("AXTitle"), button.get()), nullptr);
  desktop.removeAttribute(button.get(), "AXTitle");
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("AXTitle"), button.get()), nullptr);
  // Two reads gave two name requests. A remembered list would have made the second read ask for a
  // title that is gone.
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeNames), 2u);
}

TEST_F(AttributeAccessTest, NamesCompareAsTextExactly) {
  // A separate object with the same characters, so a comparison by pointer would miss it. Case and
  // a trailing space do count, as the next checks show.
  Ref<String> sameCharacters = String::create("AXValue");
  EXPECT_NE(U::valueOfAttribute_ofUIElement(sameCharacters.get(), text.get()), nullptr);
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("axvalue"), text.get()), nullptr);
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("AXValue "), text.get()), nullptr);
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(nullptr, text.get()), nullptr);
}

TEST_F(AttributeAccessTest, AListedAttributeWhoseReadFailsIsNull) {
  // The name list still succeeds here, so the failure falls on the second request; the next case
  // fails the first one.
  desktop.failRequest(Request::CopyAttributeValue, text.get(), "AXValue");
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("AXValue"), text.get()), nullptr);
  desktop.failRequest(Request::CopyAttributeNames, button.get());
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("AXTitle"), button.get()), nullptr);
  // Without a name list the value is not asked for, even though the button does have a title.
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, button.get()), 0u);
}

TEST_F(AttributeAccessTest, ShortcutsReadTitleRoleAndParent) {
  EXPECT_TRUE(str("OK")->isEqualToString(textOf(U::titleOfUIElement(button.get()))));
  EXPECT_TRUE(str("AXButton")->isEqualToString(textOf(U::roleOfUIElement(button.get()))));
  EXPECT_EQ(U::parentOfUIElement(button.get()), window.get());
  EXPECT_EQ(U::parentOfUIElement(app.get()), nullptr) << "the application lists no parent";
  // The text element would answer AXTitle but does not list it, so the shortcut gives null just as
  // the general read does.
  EXPECT_EQ(U::titleOfUIElement(text.get()), nullptr);
}

TEST_F(AttributeAccessTest, OnlyAnElementWithTheApplicationRoleIsAnApplication) {
  EXPECT_TRUE(U::isApplicationUIElement(app.get()));
  EXPECT_FALSE(U::isApplicationUIElement(window.get()));
  // The role keeps its value and merely stops being listed, which is enough for the element to no
  // longer count as an application.
  desktop.setAttribute(app.get(), "AXRole", String::create("AXApplication"), false, /*listed=*/false);
  EXPECT_FALSE(U::isApplicationUIElement(app.get()));
}

TEST_F(AttributeAccessTest, NamesAndActionsComeInThePlatformsOrder) {
  Array* names = U::attributeNamesOfUIElement(button.get());
  ASSERT_NE(names, nullptr);
  // The button's own attributes come first in the order of the tree text, then the derived ones.
  // AXWindow is among them because the button lies inside a window.
  EXPECT_TRUE(names->isEqual(*Array::ofStrings({"AXRole", "AXTitle", "AXEnabled", "AXParent", "AXWindow", "AXChildren"})))
      << names->description();
  Array* actions = U::actionNamesOfUIElement(button.get());
  ASSERT_NE(actions, nullptr);
  EXPECT_TRUE(actions->isEqual(*Array::ofStrings({"AXPress", "AXCancel"}))) << actions->description();
  EXPECT_TRUE(str("press")->isEqualToString(U::descriptionOfAction_ofUIElement(str("AXPress"), button.get())));
  EXPECT_EQ(U::descriptionOfAction_ofUIElement(str("AXCancel"), button.get()), nullptr) << "no description";
  // An action without a description and an action the element lacks both give null, so a caller
  // cannot tell them apart from this result.
  EXPECT_EQ(U::descriptionOfAction_ofUIElement(str("AXRaise"), button.get()), nullptr) << "not its action";
}

TEST_F(AttributeAccessTest, PerformingAnActionAsksThePlatformAndReportsNothing) {
  U::performAction_ofUIElement(str("AXPress"), button.get());
  U::performAction_ofUIElement(str("AXRaise"), button.get());  // refused, silently
  ASSERT_EQ(desktop.performedActions().size(), 1u);
  EXPECT_EQ(desktop.performedActions()[0].element, desktop.serialOf(button.get()));
  EXPECT_EQ(desktop.performedActions()[0].action, "AXPress");
  // Both actions were requested but one was performed: the class passes the request on without
  // checking the element's action list first.
  EXPECT_EQ(desktop.requestCount(Request::PerformAction), 2u);
}

TEST_F(AttributeAccessTest, SettableIsTrueOnlyWhenThePlatformSaysSo) {
  EXPECT_TRUE(U::canSetAttribute_ofUIElement(str("AXEnabled"), button.get()));
  EXPECT_FALSE(U::canSetAttribute_ofUIElement(str("AXTitle"), button.get()));
  EXPECT_FALSE(U::canSetAttribute_ofUIElement(str("AXNothing"), button.get()));
  // AXEnabled was settable a moment ago, so false can also mean that the question failed.
  desktop.failRequest(Request::IsAttributeSettable, button.get(), "AXEnabled");
  EXPECT_FALSE(U::canSetAttribute_ofUIElement(str("AXEnabled"), button.get()));
}

TEST_F(AttributeAccessTest, ProcessIdentifierIsZeroOnFailure) {
  EXPECT_EQ(U::processIdentifierOfUIElement(button.get()), pid);
  desktop.failRequest(Request::GetPid, window.get());
  // Zero stands for failure, both for an injected error and for a destroyed element.
  EXPECT_EQ(U::processIdentifierOfUIElement(window.get()), 0);
  desktop.destroy(text.get());
  EXPECT_EQ(U::processIdentifierOfUIElement(text.get()), 0);
}

TEST_F(AttributeAccessTest, ANullElementGivesEveryFailureResultWithoutAskingThePlatform) {
  EXPECT_EQ(U::valueOfAttribute_ofUIElement(str("AXTitle"), nullptr), nullptr);
  EXPECT_EQ(U::attributeNamesOfUIElement(nullptr), nullptr);
  EXPECT_EQ(U::actionNamesOfUIElement(nullptr), nullptr);
  EXPECT_EQ(U::descriptionOfAction_ofUIElement(str("AXPress"), nullptr), nullptr);
  // There is no result to check; the call just has to return, and the zero count below shows that
  // it asked for nothing.
  U::performAction_ofUIElement(str("AXPress"), nullptr);
  EXPECT_EQ(U::processIdentifierOfUIElement(nullptr), 0);
  EXPECT_EQ(U::titleOfUIElement(nullptr), nullptr);
  EXPECT_EQ(U::roleOfUIElement(nullptr), nullptr);
  EXPECT_EQ(U::parentOfUIElement(nullptr), nullptr);
  EXPECT_FALSE(U::isApplicationUIElement(nullptr));
  EXPECT_FALSE(U::canSetAttribute_ofUIElement(str("AXEnabled"), nullptr));
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

TEST_F(AttributeAccessTest, ResultsAreBorrowedAndEndWithTheirReleaseScope) {
  expectNothingLeft([&] {
    // Collects the borrowed results made inside the block. They must not be used once it ends, and
    // anything kept beyond it would show up as left over.
    const ReleaseScope inner;
    EXPECT_EQ(U::parentOfUIElement(text.get()), window.get());
    EXPECT_NE(U::attributeNamesOfUIElement(text.get()), nullptr);
    EXPECT_NE(U::actionNamesOfUIElement(window.get()), nullptr);
    EXPECT_NE(U::descriptionOfAction_ofUIElement(str("AXRaise"), window.get()), nullptr);
    EXPECT_NE(U::valueOfAttribute_ofUIElement(str("AXChildren"), window.get()), nullptr);
    // The five are the parent, two name arrays, the description and the children array. Attribute
    // reads also fetch a name list, and those would raise the count if they were left to the
    // scope.
    EXPECT_EQ(inner.size(), 5u) << "one borrowed result each; the name lists used for lookups are gone already";
  });
}

}  // namespace
