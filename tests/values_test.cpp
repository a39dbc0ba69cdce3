/*
 * Exercises the basic value layer: counted references, release scopes, interned constants,
 * formatting, conversions, collections, URLs and error names. The lifetime tests read
 * Object::liveCount() before making anything and compare against it afterwards, so an object that
 * outlives its last handle shows up as a difference. The remaining tests mostly feed small tables
 * or single values through a conversion and compare the exact result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/AXError.h"
#include "platform/base/AXValue.h"
#include "platform/base/Format.h"
#include "platform/base/ReleaseScope.h"
#include "platform/base/Values.h"

using namespace platform;

TEST(Ref, CountsFollowCopiesMovesAndResets) {
  std::size_t baseline = Object::liveCount();
  Ref<String> owner = String::create("text");
  EXPECT_EQ(owner->retainCount(), 1u);
  {
    Ref<String> copy = owner;
    EXPECT_EQ(owner->retainCount(), 2u);
    // A move hands over the count it already has, so the total stays at 2 and the source is left
    // empty.
    Ref<String> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(owner->retainCount(), 2u);
    // Converting to a handle of the base type is a copy like any other and adds a count. When the
    // block ends, this handle and the moved one give theirs back, which returns the total to 1.
    Ref<Object> widened = moved;
    EXPECT_EQ(owner->retainCount(), 3u);
  }
  EXPECT_EQ(owner->retainCount(), 1u);
  // Taking a handle from a raw pointer adds a count of its own, so resetting it leaves the owner's
  // string alive.
  Ref<String> borrowed = Ref<String>::retain(owner.get());
  EXPECT_EQ(owner->retainCount(), 2u);
  borrowed.reset();
  EXPECT_EQ(Object::liveCount(), baseline + 1);
  owner.reset();
  EXPECT_EQ(Object::liveCount(), baseline);
}

TEST(Ref, InitializeIntoStartsEmptyAndAdoptsTheResult) {
  std::size_t baseline = Object::liveCount();
  Ref<Object> out;
  // The slot is the handle's own pointer, meant for results returned through an out parameter.
  // Whatever is written there is adopted without another count, which is why the string is leaked
  // from its temporary handle: otherwise that handle would release it at the end of the statement.
  Object** slot = out.InitializeInto();
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(Object::liveCount(), baseline);
  *slot = String::create("new").leak();
  EXPECT_EQ(out->description(), "new");
  out.reset();
  EXPECT_EQ(Object::liveCount(), baseline);
}

TEST(Ref, InitializeIntoOnAHandleThatHoldsAnObjectStopsDebugBuildsAndReleasesItOtherwise) {
  std::size_t baseline = Object::liveCount();
  Ref<Object> out = String::create("old");
  // In debug builds the statement runs in a child process that must stop with this message, so the
  // handle here is untouched. With NDEBUG it runs in this process and the old object is released,
  // hence the two branches below.
  EXPECT_DEBUG_DEATH(static_cast<void>(out.InitializeInto()), "still holds an object");
#ifdef NDEBUG
  EXPECT_FALSE(out);
  EXPECT_EQ(Object::liveCount(), baseline);
#else
  out.reset();  // the statement ran only in the child that stopped
  EXPECT_EQ(Object::liveCount(), baseline);
#endif
}

TEST(ReleaseScope, HoldsBorrowedResultsUntilItEnds) {
  std::size_t baseline = Object::liveCount();
  {
    ReleaseScope scope;
    // The scope takes over the only count, so the raw pointer stays valid until the closing brace
    // and no longer.
    String* borrowed = autorelease(String::create("borrowed"));
    EXPECT_EQ(borrowed->text(), "borrowed");
    EXPECT_EQ(Object::liveCount(), baseline + 1);
  }
  EXPECT_EQ(Object::liveCount(), baseline);
}

TEST(Constants, AreInternedAndNotCounted) {
  std::size_t baseline = Object::liveCount();
  String* a = str("SomeConstantName");
  // Compares pointers, not text: asking twice for the same constant must give the same object.
  EXPECT_EQ(a, str("SomeConstantName"));
  Ref<String> held = Ref<String>::retain(a);
  // Dropping the only handle must not destroy the constant, whose text is read next.
  held.reset();
  EXPECT_EQ(a->text(), "SomeConstantName");
  EXPECT_EQ(Number::boolean(true), Number::boolean(true));
  EXPECT_EQ(Object::liveCount(), baseline);
}

TEST(Format, PrintsLikePrintfWithObjects) {
  struct Case {
    std::string got, want;
  };
  Ref<String> text = String::create("OK");
  // The less obvious rows: %g keeps six significant digits, so 1234567 prints as 1.23457e+06; 45.6
  // without decimals rounds to 46; a null object prints "(null)", whereas an object argument that
  // is not supplied at all prints nothing.
  const Case cases[] = {
      {format("%g", {0.1}), "0.1"},
      {format("x=%g y=%g", {3.0, 4.5}), "x=3 y=4.5"},
      {format("%g", {1234567.0}), "1.23457e+06"},
      {format("%ld", {static_cast<long>(-9000000000)}), "-9000000000"},
      {format("%d", {42}), "42"},
      {format("%f", {3e9}), "3000000000.000000"},
      {format("%x", {0xABCDu}), "abcd"},
      {format("%.0f%%\n%@", {45.6, text}), "46%\nOK"},
      {format("<%@: \"%@\">", {str("AXButton"), text}), "<AXButton: \"OK\">"},
      {format("%@", {static_cast<const Object*>(nullptr)}), "(null)"},
      {format("%@ and %@", {text}), "OK and "},
      {format("100%%", {}), "100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Values, TextFloatValueReadsOnlyALeadingDecimalNumber) {
  // Reading stops at the first character that does not fit a decimal number, so "  -2.5e1x" gives
  // -25 and "0x10" gives only its leading 0. The C library's strtof would accept hexadecimal and
  // "inf".
  const std::pair<const char*, float> cases[] = {
      {"0.75", 0.75f}, {"  -2.5e1x", -25.0f}, {"abc", 0.0f}, {"", 0.0f},
      {"0x10", 0.0f},  {"inf", 0.0f},         {".5", 0.5f}, {"7.", 7.0f},
  };
  for (auto [text, want] : cases) EXPECT_EQ(String::create(text)->floatValue(), want) << text;
}

TEST(Values, NumbersConvertAndCompareByValue) {
  // Conversion to an integer cuts toward zero, so -3.7 becomes -3 and not -4; NaN has no integer
  // value and gives 0.
  EXPECT_EQ(Number::floating(3.7)->longValue(), 3);
  EXPECT_EQ(Number::floating(-3.7)->intValue(), -3);
  EXPECT_EQ(Number::floating(NAN)->longValue(), 0);
  // Numbers of different kinds are equal when their values are, but a number never equals its
  // text.
  EXPECT_TRUE(Number::integer(1)->isEqual(*Number::boolean(true)));
  EXPECT_TRUE(Number::integer(2)->isEqual(*Number::floating(2.0)));
  EXPECT_FALSE(Number::integer(2)->isEqual(*String::create("2")));
  EXPECT_EQ(Number::boolean(false)->description(), "0");
  EXPECT_EQ(Number::floating(0.5)->description(), "0.5");
}

TEST(Values, TypeIdentifiersTellKindsApart) {
  EXPECT_EQ(Array::create()->typeID(), TypeID::Array);
  EXPECT_NE(as<Array>(Array::create().get()), nullptr);
  EXPECT_EQ(as<Array>(String::create("x").get()), nullptr);
  EXPECT_NE(asNumber(Number::boolean(true)), nullptr);
  EXPECT_EQ(asNumber(Date::create(1).get()), nullptr);
  // The query accepts objects that are no AXValue, and null, and answers with the illegal type for
  // both.
  EXPECT_EQ(AXValueGetType(String::create("x").get()), kAXValueIllegalType);
  EXPECT_EQ(AXValueGetType(AXValueCreate(CFRange{2, 5}).get()), kAXValueCFRangeType);
  EXPECT_EQ(AXValueGetType(nullptr), kAXValueIllegalType);
}

TEST(Values, StructuredValuesGiveContentsOnlyForTheirOwnKind) {
  Ref<AXValue> point = AXValueCreate(CGPoint{3, 4.5});
  CGPoint p{-1, -1};
  CGSize untouched{7, 8};
  EXPECT_TRUE(AXValueGetValue(point.get(), &p));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4.5);
  // Asking a point for a size must fail without writing, so the 7 put there beforehand remains.
  EXPECT_FALSE(AXValueGetValue(point.get(), &untouched));
  EXPECT_EQ(untouched.width, 7);
  // The kind matches here, but the value carries no readable contents, so a matching kind alone
  // does not guarantee success.
  EXPECT_FALSE(AXValueGetValue(AXValue::createUnreadable(kAXValueCGPointType).get(), &p));
}

TEST(Values, CollectionsAndURLs) {
  Ref<Dictionary> dictionary = Dictionary::create();
  dictionary->set("TYPE", String::create("Open URL"));
  dictionary->set("DATA", String::create("x"));
  // Setting an existing key replaces its value in place: the count stays 2 and TYPE keeps its
  // first position.
  dictionary->set("TYPE", String::create("Activate Process"));
  ASSERT_EQ(dictionary->count(), 2u);
  EXPECT_EQ(dictionary->entries()[0].first, "TYPE");
  EXPECT_EQ(dictionary->get("TYPE")->description(), "Activate Process");
  EXPECT_EQ(dictionary->get("missing"), nullptr);

  Ref<Array> names = Array::ofStrings({"AXRole", "AXTitle"});
  // The search compares contents, since this string is a new object, and it respects case. A miss
  // and a null both give npos.
  EXPECT_EQ(names->indexOf(String::create("AXTitle").get()), 1u);
  EXPECT_EQ(names->indexOf(String::create("axtitle").get()), Array::npos);
  EXPECT_EQ(names->indexOf(nullptr), Array::npos);

  EXPECT_TRUE(URL::withString("https://example.com/a?b=c"));
  // These are refused for the spaces, for an escape that is not two hexadecimal digits, and for
  // the absent scheme.
  EXPECT_FALSE(URL::withString("not a url"));
  EXPECT_FALSE(URL::withString("http://bad%zz"));
  EXPECT_FALSE(URL::withString("/no/scheme"));
  // For a folder the trailing slash makes no difference, but whether the URL denotes a folder at
  // all is part of equality.
  EXPECT_TRUE(equal(URL::fileURL("/Applications/Tarnwick.app", true).get(),
                    URL::fileURL("/Applications/Tarnwick.app/", true).get()));
  EXPECT_FALSE(equal(URL::fileURL("/A.app", true).get(), URL::fileURL("/A.app", false).get()));
  EXPECT_EQ(URL::fileURL("/A.app", true)->path(), "/A.app");
}

TEST(AXErrors, EveryCodeHasOneName) {
  EXPECT_STREQ(nameOfAXError(kAXErrorSuccess), "kAXErrorSuccess");
  EXPECT_STREQ(nameOfAXError(kAXErrorCannotComplete), "kAXErrorCannotComplete");
  EXPECT_STREQ(nameOfAXError(kAXErrorAPIDisabled), "kAXErrorAPIDisabled");
  // Walks every code from the lowest to the highest, so a code in that range without a name would
  // fail. A number outside it, such as -1, must give null.
  for (AXError code = kAXErrorNotEnoughPrecision; code <= kAXErrorFailure; ++code) EXPECT_NE(nameOfAXError(code), nullptr);
  EXPECT_EQ(nameOfAXError(-1), nullptr);
}
