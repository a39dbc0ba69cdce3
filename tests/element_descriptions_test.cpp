// The inspection class's element and value descriptions, and setting attributes from text.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "accessibility/ParentChain.h"
#include "accessibility/ShortForm.h"
#include "accessibility/UIElementUtilities.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/TreeText.h"
#include "support/SimulatedApp.h"

using namespace platform;
using platform::sim::Request;
using U = UIElementUtilities;

namespace {

// The group has a description but no title: the inspection class shows its role alone.
constexpr const char* kTree = R"(AXApplication #app AXTitle="Finder"
++AXWindow #window AXTitle="Copy" @AXRaise="raise"
++++AXGroup #group AXDescription="progress"
++++++AXButton #button AXTitle="Stop" AXEnabled*=true AXSubrole="AXCloseButton" AXValue=0.5 AXSelectedTextRange*=range(5,10) AXHelp=none AXFocused*=false @AXPress="press" @AXCancel
++++++++AXStaticText
++++++++AXStaticText
++++++++AXStaticText
++++++AXStaticText #status AXValue="Copying 3 items" AXPosition=point(3,4.5) AXSize=size(400,20)
++++++AXGroup #bare !AXParent !AXChildren !AXWindow
++++++AXButton #untitled AXTitle=""
++++++AXButton #described AXDescription="Close"
++++++AXButton #blank AXDescription=""
)";

// Binary mode keeps the file's bytes as they are, so line endings are compared exactly. A file
// that cannot be opened gives an empty text rather than an error, and a test expecting a
// description then fails on the comparison.
std::string golden(const char* name) {
  std::ifstream file(std::string(TARNWICK_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Null becomes a visible marker, so a missing text and an empty one stay distinct in comparisons:
// the null element's description must equal "", which "<null>" would not.
std::string textOf(const String* text) { return text ? text->text() : "<null>"; }

class InspectionTest : public SimulatedApp {
 protected:
  // A fatal failure inside a helper ends just that helper, so the macro is needed to stop the
  // setup as well when the launch goes wrong. The requests made while preparing the tree are
  // cleared last, which lets the tests compare absolute request counts.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launch(kTree));
    // The bare group lists nothing at all, its role included.
    desktop.setAttribute(element("bare").get(), "AXRole", String::create("AXGroup"), false, /*listed=*/false);
    desktop.resetRequests();
  }
};

// --- full element descriptions, against golden files ---

TEST_F(InspectionTest, AnElementWithSettableAndReadOnlyAttributesAndActions) {
  // The button mixes the cases the description has to format: settable and read-only attributes,
  // an attribute without a value, children, and two actions, one of which has no description.
  Ref<Element> button = element("button");
  EXPECT_EQ(textOf(U::stringDescriptionOfUIElement(button.get())), golden("description_full.txt"));
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXChildren"), 0u) << "children are counted, not copied";
  EXPECT_EQ(desktop.requestCount(Request::GetAttributeValueCount, "AXChildren"), 1u);
  // The eleven are the seven attributes on the button's line in the tree, AXHelp without a value
  // included, plus the role, parent, children and window that the tree supplies by itself.
  EXPECT_EQ(desktop.requestCount(Request::IsAttributeSettable), 11u) << "one query per attribute";
}

TEST_F(InspectionTest, AnElementWithAttributesOnlyEndsWithItsLastAttributeLine) {
  EXPECT_EQ(textOf(U::stringDescriptionOfUIElement(element("status").get())), golden("description_attributes_only.txt"));
}

TEST_F(InspectionTest, AnElementThatListsNothingIsDescribedByItsLineageAlone) {
  EXPECT_EQ(textOf(U::stringDescriptionOfUIElement(element("bare").get())), golden("description_lineage_only.txt"));
  // No element gives an empty text, not a null one; textOf would show the difference.
  EXPECT_EQ(textOf(U::stringDescriptionOfUIElement(nullptr)), "");
}

// Failed queries: not settable, an unreadable title shown as "(null)", children read as a
// list when they cannot be counted, no actions when their names cannot be listed.
TEST_F(InspectionTest, WhatCannotBeReadIsShownAsMissing) {
  Ref<Element> window = element("window");
  desktop.failRequest(Request::CopyActionNames, window.get());
  desktop.failRequest(Request::IsAttributeSettable, window.get());
  // This failure is limited to the title. The role can still be read, so the window keeps its
  // place in the lineage and just the title is affected.
  desktop.failRequest(Request::CopyAttributeValue, window.get(), "AXTitle");
  desktop.failRequest(Request::GetAttributeValueCount, window.get());
  EXPECT_EQ(textOf(U::stringDescriptionOfUIElement(window.get())), golden("description_unreadable.txt"));
}

TEST_F(InspectionTest, DescribingLeavesNoHandleOrValueBehind) {
  // The handles are taken before the measured calls, so they do not count as something the
  // description left behind. The button covers children and actions, the status text covers a
  // point and a size.
  Ref<Element> button = element("button"), status = element("status");
  expectNothingLeft([&] { U::stringDescriptionOfUIElement(button.get()); });
  expectNothingLeft([&] { U::stringDescriptionOfUIElement(status.get()); });
  expectNothingLeft([&] { U::lineageDescriptionOfUIElement(status.get()); });
}

// --- value texts ---

TEST_F(InspectionTest, ValueTextTable) {
  // The handle in gone outlives its element: the element is destroyed in the tree while the Ref
  // keeps the handle usable. That gives an element whose role cannot be read, for the last check
  // of this test.
  Ref<Element> window = element("window"), group = element("group"), untitled = element("untitled"),
               described = element("described"), gone = desktop.addChild(window.get(), "AXButton");
  desktop.destroy(gone.get());
  // One number object repeated twelve times is enough, because the text of an array depends on its
  // count and not on its contents.
  Ref<Array> twelve = Array::create(std::vector<Ref<Object>>(12, Ref<Object>(Number::integer(1))));
  // The value is a function so that each row makes or fetches its value inside the loop. A null
  // text covers two situations, told apart by the value: a null value must give a null result,
  // while a real value, such as the date, must give its own description.
  struct Case {
    std::function<Ref<Object>()> value;
    bool verbose;
    const char* text;  // null: no text
  } cases[] = {
      {[] { return nullptr; }, false, nullptr},
      {[] { return sim::parseTreeValue("point(100,200)"); }, false, "x=100 y=200"},
      {[] { return sim::parseTreeValue("point(100,200)"); }, true, "<AXPointValue x=100 y=200>"},
      {[] { return sim::parseTreeValue("size(0.5,1e+07)"); }, false, "w=0.5 h=1e+07"},
      {[] { return sim::parseTreeValue("rect(1,2,3,4)"); }, true, "<AXRectValue  x=1 y=2 w=3 h=4>"},
      {[] { return sim::parseTreeValue("range(5,10)"); }, false, "pos=5 len=10"},
      {[] { return sim::parseTreeValue("range(5,10)"); }, true, "<AXRangeValue pos=5 len=10>"},
      {[] { return sim::parseTreeValue("error(-25212)"); }, false, "AXValue???"},
      {[] { return sim::parseTreeValue("error(-25212)"); }, true, "AXValue???"},
      {[] { return sim::parseTreeValue("unreadable(1)"); }, true, "AXValue???"},
      {[&] { return twelve; }, false, "<array of size 12>"},
      {[&] { return twelve; }, true, "<array of size 12>"},
      {[&] { return window; }, true, "<AXWindow: \u201CCopy\u201D>"},
      {[&] { return untitled; }, false, "<AXButton: \u201C\u201D>"},
      {[&] { return described; }, false, "<AXButton>"},  // no fallback to the description
      {[&] { return group; }, false, "<AXGroup>"},
      {[&] { return Ref<Object>(String::create("Copy")); }, true, "Copy"},
      {[] { return Ref<Object>(Number::integer(42)); }, false, "42"},
      {[] { return sim::parseTreeValue("date(0)"); }, false, nullptr},  // its own description, checked below
  };
  for (const Case& c : cases) {
    // The value has to stay held until the comparison is done, since the returned text can be the
    // value itself, as it is for the "Copy" row.
    Ref<Object> value = c.value();
    String* text = U::descriptionOfValue_beingVerbose(value.get(), c.verbose);
    // Three outcomes are checked here: a fixed text, the value's own description, or a null
    // pointer. The last is compared as a pointer so that a text reading "<null>" could not pass
    // for it.
    if (c.text) EXPECT_EQ(textOf(text), c.text) << (value ? value->description() : "null");
    else if (value) EXPECT_EQ(textOf(text), value->description());
    else EXPECT_EQ(text, nullptr);
  }
  // An element whose role cannot be read is described as the platform describes the handle.
  EXPECT_EQ(textOf(U::descriptionOfValue_beingVerbose(gone.get(), false)), gone->description());
}

TEST_F(InspectionTest, ATextIsItsOwnDescription) {
  Ref<String> text = String::create("Copy");
  // The pointers are compared, not the characters: a text is handed back as the same object,
  // without a copy.
  EXPECT_EQ(U::descriptionOfValue_beingVerbose(text.get(), false), text.get());
}

TEST_F(InspectionTest, StructuredValueTextHasNoTextOrNumberCases) {
  Ref<String> text = String::create("Copy");
  Ref<Number> number = Number::integer(42);
  Ref<Object> point = sim::parseTreeValue("point(3,4.5)");
  // The general function answers "Copy" and "42" for such values. This narrower one knows just the
  // structured kinds and falls back to its placeholder for anything else, in both verbosities.
  EXPECT_EQ(textOf(U::stringDescriptionOfAXValue_beingVerbose(text.get(), false)), "AXValue???");
  EXPECT_EQ(textOf(U::stringDescriptionOfAXValue_beingVerbose(number.get(), true)), "AXValue???");
  EXPECT_EQ(textOf(U::stringDescriptionOfAXValue_beingVerbose(point.get(), false)), "x=3 y=4.5");
  EXPECT_EQ(textOf(U::stringDescriptionOfAXValue_beingVerbose(point.get(), true)), "<AXPointValue x=3 y=4.5>");
}

TEST_F(InspectionTest, ChildrenAndRowsAreDescribedFromTheirCountAlone) {
  Ref<Element> button = element("button");
  // The tree gives the button no rows, so they are added here. Its three static texts are the
  // children counted below.
  desktop.setAttribute(button.get(), "AXRows", Array::ofStrings({"a", "b"}));
  // One call is verbose and the other is not, yet both give the same form: verbosity plays no part
  // in a count.
  EXPECT_EQ(textOf(U::descriptionForUIElement_attribute_beingVerbose(button.get(), str("AXChildren"), true)),
            "<array of size 3>");
  EXPECT_EQ(textOf(U::descriptionForUIElement_attribute_beingVerbose(button.get(), str("AXRows"), false)),
            "<array of size 2>");
  // The count covers any attribute name, so it also rules out a read of the role or of another
  // attribute on the way.
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue), 0u);
  // When the count cannot be asked, the list is read and described like any value.
  desktop.failRequest(Request::GetAttributeValueCount, button.get());
  // The text is the same as before the failure, so a reader cannot tell which path was taken; the
  // request count below is what shows the fallback.
  EXPECT_EQ(textOf(U::descriptionForUIElement_attribute_beingVerbose(button.get(), str("AXChildren"), false)),
            "<array of size 3>");
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXChildren"), 1u);
}

TEST_F(InspectionTest, AnAttributeIsReadStraightFromThePlatform) {
  Ref<Element> status = element("status");
  // An unlisted attribute is missing from the element's attribute names but can still be read by
  // name. A lookup that first checked the names would not find it.
  desktop.setAttribute(status.get(), "AXHelp", String::create("hidden"), false, /*listed=*/false);
  EXPECT_EQ(textOf(U::descriptionForUIElement_attribute_beingVerbose(status.get(), str("AXHelp"), false)), "hidden");
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeNames), 0u);
  // An attribute the element lacks and a null name both give a null pointer, not an empty text, so
  // callers must be ready for null.
  EXPECT_EQ(U::descriptionForUIElement_attribute_beingVerbose(status.get(), str("AXNothing"), false), nullptr);
  EXPECT_EQ(U::descriptionForUIElement_attribute_beingVerbose(status.get(), nullptr, false), nullptr);
}

// The value read is a text, and its description is that very text: it must stay alive
// after the element has let go of it.
TEST_F(InspectionTest, ATextAttributesDescriptionOutlivesTheElementsHoldOnIt) {
  Ref<Element> status = element("status");
  // The test keeps no reference of its own to this text. Once the attribute is replaced below,
  // neither the element nor the test holds it, and the result survives only if the call itself
  // arranged for that.
  desktop.setAttribute(status.get(), "AXHelp", String::create("Stops the copy"));
  String* text = U::descriptionForUIElement_attribute_beingVerbose(status.get(), str("AXHelp"), false);
  desktop.setAttribute(status.get(), "AXHelp", String::create("replaced"));
  EXPECT_EQ(textOf(text), "Stops the copy");
}

// --- lineage ---

TEST_F(InspectionTest, LineageRunsFromTheRootDownToTheElement) {
  Array* lineage = U::lineageOfUIElement(element("status").get());
  ASSERT_NE(lineage, nullptr);
  // The group's description, "progress", does not appear: an element without a title is shown by
  // its role alone. The arrays are compared by content.
  EXPECT_TRUE(lineage->isEqual(*Array::ofStrings(
      {"<AXApplication: \u201CFinder\u201D>", "<AXWindow: \u201CCopy\u201D>", "<AXGroup>",
       "<AXStaticText>"})))
      << lineage->description();
  // Each element takes one line, the last one included, and the window, one level below the root,
  // is indented by one space.
  EXPECT_EQ(textOf(U::lineageDescriptionOfUIElement(element("window").get())),
            "<AXApplication: \u201CFinder\u201D>\n <AXWindow: \u201CCopy\u201D>\n");
  // The bare group has no AXParent, so its chain starts and ends with itself although it sits deep
  // in the tree.
  EXPECT_EQ(textOf(U::lineageDescriptionOfUIElement(element("bare").get())), "<AXGroup>\n");
  EXPECT_EQ(textOf(U::lineageDescriptionOfUIElement(nullptr)), "");
  // The lineage of no element is an empty array and not null, which is why its count can be read
  // without a check.
  EXPECT_EQ(U::lineageOfUIElement(nullptr)->count(), 0u);
}

TEST_F(InspectionTest, LineageEndsOnAParentChainThatLoops) {
  Ref<Element> app = element("app"), button = element("button");
  // The application now names the button as its parent, which closes the ring button, group,
  // window, application, button. The walk has to stop when it meets an element again; the count of
  // four means that each one is listed once.
  desktop.setAttribute(app.get(), "AXParent", button);
  Array* lineage = U::lineageOfUIElement(button.get());
  ASSERT_NE(lineage, nullptr);
  EXPECT_EQ(lineage->count(), 4u) << lineage->description();
}

TEST_F(InspectionTest, LineageEndsWhenItsTimeIsUp) {
  // The group answers after longer than a walk up may take: its ancestors are not read.
  desktop.hang(element("group").get(), kParentChainSeconds + 0.5);
  Array* lineage = U::lineageOfUIElement(element("status").get());
  ASSERT_NE(lineage, nullptr);
  EXPECT_TRUE(lineage->isEqual(*Array::ofStrings({"<AXGroup>", "<AXStaticText>"}))) << lineage->description();
}

TEST_F(InspectionTest, DescriptionAttributeOrAFixedText) {
  // These compare with the shared constant itself, so a caller can recognise a missing description
  // by pointer. An absent attribute, an empty description and a null element are treated alike.
  EXPECT_EQ(U::descriptionOfAXDescriptionOfUIElement(element("window").get()), UIElementUtilitiesNoDescription);
  EXPECT_EQ(U::descriptionOfAXDescriptionOfUIElement(element("blank").get()), UIElementUtilitiesNoDescription);
  EXPECT_EQ(U::descriptionOfAXDescriptionOfUIElement(nullptr), UIElementUtilitiesNoDescription);
  EXPECT_EQ(textOf(U::descriptionOfAXDescriptionOfUIElement(element("described").get())), "Close");
  EXPECT_EQ(textOf(UIElementUtilitiesNoDescription), "No Description");
}

// --- setting from text ---

TEST_F(InspectionTest, SetFromTextTable) {
  // The kind of the current value decides how the text is read. "x=1 y=2" sets a point where a
  // point is held, is stored unchanged where a text is held, and sets nothing where an error value
  // is held.
  struct Case {
    const char* current;  // tree value token
    const char* text;
    const char* set;      // tree value token of the value set; null: nothing set
  } cases[] = {
      {"point(1,1)", "x=100.5 y=200", "point(100.5,200)"},
      {"point(1,1)", "x=0.1 y=0", "point(0.100000001490116119384765625,0)"},  // single precision, widened
      {"point(1,1)", "x=1\t \n y=2", "point(1,2)"},                             // blanks match any white space
      {"point(1,1)", "x=1y=2", "point(1,2)"},                                   // ... or none
      {"point(1,1)", "x= -3 y=+4e1 and more", "point(-3,40)"},                  // text after the numbers is ignored
      {"size(1,1)", "w=300 h=200", "size(300,200)"},
      {"rect(0,0,0,0)", "x=1 y=2 w=3 h=4", "rect(1,2,3,4)"},
      {"range(0,0)", "pos=3 len=4", "range(3,4)"},
      {"range(0,0)", "pos=-5000000000 len=1", "range(-5000000000,1)"},          // 64-bit
      {"point(1,1)", "x=5", nullptr},                                           // partial matches set nothing
      {"point(1,1)", "x=5 y=", nullptr},
      {"point(1,1)", "X=5 y=6", nullptr},
      {"point(1,1)", " x=5 y=6", nullptr},                                      // literals match literally
      {"rect(0,0,0,0)", "x=1 y=2 w=3", nullptr},
      {"range(0,0)", "pos=3 len=x", nullptr},
      {"size(1,1)", "", nullptr},
      {"\"old\"", "x=1 y=2", "\"x=1 y=2\""},                                   // text: unchanged
      {"0.25", "0.75", "0.75"},
      {"0.25", "  2.5e1xyz", "25"},
      {"0.25", "nothing", "0"},
      {"true", "0", "0"},
      {"error(-25212)", "x=1 y=2", nullptr},
      {"date(0)", "1", nullptr},
  };
  Ref<Element> target = element("status");
  for (const Case& c : cases) {
    // Each row replaces the attribute, so no value carries over from the row before. It is
    // settable throughout, which means that a row setting nothing does so because of its text or
    // kind of value.
    desktop.setAttribute(target.get(), "AXTest", sim::parseTreeValue(c.current), /*settable=*/true);
    // Cleared after the preparation, so that the counts below belong to the single call under
    // test.
    desktop.resetRequests();
    Ref<String> text = String::create(c.text);
    U::setStringValue_forAttribute_ofUIElement(text.get(), str("AXTest"), target.get());
    if (!c.set) {
      EXPECT_EQ(desktop.requestCount(Request::SetAttributeValue), 0u) << c.current << " <- " << c.text;
      continue;
    }
    // This must be an assertion that stops the test: the last recorded set is read next, and with
    // none recorded there would be nothing to read.
    ASSERT_EQ(desktop.requestCount(Request::SetAttributeValue), 1u) << c.current << " <- " << c.text;
    Ref<Object> expected = sim::parseTreeValue(c.set);
    const Object* set = desktop.attributeSets().back().value.get();
    // The comparison is by value. For "x=0.1 y=0" the expected x is 0.1 rounded to single
    // precision and then widened, so plain 0.1 would not match.
    EXPECT_TRUE(equal(set, expected.get())) << c.current << " <- " << c.text << ": " << set->description();
  }
}

TEST_F(InspectionTest, ElementsArraysAndUnreadableAttributesAreLeftAlone) {
  Ref<Element> button = element("button");
  // Both attributes are made settable, so it is the kind of value, an element or an array, that
  // keeps them from being set.
  desktop.setAttribute(button.get(), "AXLink", element("window"), /*settable=*/true);
  desktop.setAttribute(button.get(), "AXRows", Array::ofStrings({"a"}), /*settable=*/true);
  desktop.failRequest(Request::CopyAttributeValue, button.get(), "AXEnabled");
  Ref<String> text = String::create("x=1 y=2");
  // The five names stand for five reasons to stop: an element, an array, a failed read, an
  // attribute without a value, and an attribute that does not exist.
  for (const char* attribute : {"AXLink", "AXRows", "AXEnabled", "AXHelp", "AXNothing"})
    U::setStringValue_forAttribute_ofUIElement(text.get(), str(attribute), button.get());
  U::setStringValue_forAttribute_ofUIElement(text.get(), nullptr, button.get());
  U::setStringValue_forAttribute_ofUIElement(nullptr, str("AXSelectedTextRange"), button.get());
  U::setStringValue_forAttribute_ofUIElement(text.get(), str("AXSelectedTextRange"), nullptr);
  EXPECT_EQ(desktop.requestCount(Request::SetAttributeValue), 0u);
  // The five reads come from the five names in the loop. "x=1 y=2" would not fit a range in any
  // case, so the lack of a set proves little for the null calls; the missing reads show that they
  // stop before asking the platform.
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue), 5u) << "no read for a null name, text or element";
}

TEST_F(InspectionTest, SettingReleasesEverythingItRead) {
  Ref<Element> button = element("button");
  // Neither call sets anything, but both have read a value by the time they give up. The partial
  // text lacks its length, and AXParent holds an element, which has no text form to read back.
  Ref<String> range = String::create("pos=1 len=2"), partial = String::create("pos=1");
  expectNothingLeft([&] { U::setStringValue_forAttribute_ofUIElement(partial.get(), str("AXSelectedTextRange"), button.get()); });
  expectNothingLeft([&] { U::setStringValue_forAttribute_ofUIElement(range.get(), str("AXParent"), button.get()); });
}

// A value's short form read back gives the value again when each number has at most six
// significant digits and is exact in single precision; more digits come back rounded to six.
TEST_F(InspectionTest, ShortFormsReadBackAsTheSameValue) {
  // The numbers stay within both limits: 0.0078125 is a power of two with five significant digits,
  // and 123456 uses all six. Ranges hold whole numbers, so -5000000000 is kept although it has ten
  // digits.
  const char* exact[] = {"point(3,4.5)", "point(-0.125,123456)", "size(1024.75,768)",
                         "rect(-12.25,0.5,100000,0.0078125)", "range(2,5)", "range(-5000000000,7)"};
  Ref<Element> target = element("status");
  for (const char* token : exact) {
    Ref<Object> value = sim::parseTreeValue(token);
    desktop.setAttribute(target.get(), "AXTest", value, /*settable=*/true);
    // The form must be the one that is not verbose. The verbose form starts with "<AXPointValue",
    // and the reader wants the literal "x=" at the very start.
    String* shortForm = U::descriptionForUIElement_attribute_beingVerbose(target.get(), str("AXTest"), false);
    desktop.resetRequests();
    U::setStringValue_forAttribute_ofUIElement(shortForm, str("AXTest"), target.get());
    ASSERT_EQ(desktop.requestCount(Request::SetAttributeValue), 1u) << token;
    EXPECT_TRUE(equal(desktop.attributeSets().back().value.get(), value.get())) << token << " via " << textOf(shortForm);
  }
  // Printing keeps six significant digits, so 1234567 becomes 1.23457e+06, which reads back as
  // 1234570. That number is exact in single precision, so the loss comes from the printing alone.
  Ref<AXValue> precise = AXValueCreate(CGPoint{1234567, 0});
  String* printed = U::descriptionOfValue_beingVerbose(precise.get(), false);
  EXPECT_EQ(textOf(printed), "x=1.23457e+06 y=0");
  CGPoint back;
  // The test stops here on failure, because back has no defined contents until the call fills it.
  ASSERT_TRUE(AXValueGetValue(parseShortForm(kAXValueCGPointType, printed->text()).get(), &back));
  EXPECT_EQ(back.x, 1234570.0);
}

TEST(ShortFormTest, OtherKindsAndTextsCutAtANulGiveNothing) {
  // These kinds have no short form, so even a text that is well formed for a point gives nothing.
  EXPECT_FALSE(parseShortForm(kAXValueAXErrorType, "x=1 y=2"));
  EXPECT_FALSE(parseShortForm(kAXValueIllegalType, "x=1 y=2"));
  // The explicit lengths are needed to carry the NUL into the string. Reading ends at the NUL:
  // here "x=1" is left, a partial match that gives nothing, while below "x=1 y=2" is complete and
  // the junk after it is ignored.
  EXPECT_FALSE(parseShortForm(kAXValueCGPointType, std::string("x=1\0 y=2", 8)));
  EXPECT_TRUE(parseShortForm(kAXValueCGPointType, std::string("x=1 y=2\0junk", 12)));
}

}  // namespace
