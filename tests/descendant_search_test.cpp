// The search below an element in document order: the elements of a role, the element of a
// role after another, its bound in time, a window bigger than any count would allow, trees
// that point back up, and what it costs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "platform/AXNames.h"
#include "support/SimulatedApp.h"

using namespace platform;
using platform::sim::Request;

namespace {

// Two jobs of a copy window, each a bar with its texts around it, nested as a toolkit nests them.
constexpr const char* kTree = R"(AXApplication #app AXTitle="Files"
++AXWindow #window AXTitle="File Operation Progress"
++++AXGroup #job1
++++++AXGroup
++++++++AXStaticText #title1 AXValue="Copying files"
++++++AXGroup
++++++++AXProgressIndicator #bar1 AXValue=0.4
++++++++AXStaticText #status1 AXValue="48 MiB of 120 MiB"
++++AXGroup #job2
++++++AXProgressIndicator #bar2 AXValue=0.3
++++++AXButton #stop AXTitle="Stop"
++++++AXGroup
++++++++AXStaticText #status2 AXValue="36 MiB of 120 MiB"
++++AXProgressIndicator #lastBar
)";

class DescendantSearch : public SimulatedApp {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launch(kTree));
    window = element("window");
    desktop.resetRequests();
  }
  std::vector<std::uint64_t> serials(const Array* elements) {
    std::vector<std::uint64_t> found;
    if (elements)
      for (const Ref<Object>& item : elements->items()) found.push_back(desktop.serialOf(as<Element>(item.get())));
    return found;
  }
  std::uint64_t serial(const char* id) { return desktop.serialOf(element(id).get()); }

  Ref<Element> window;
};

TEST_F(DescendantSearch, FindsTheElementsOfARoleInDocumentOrderWithOneRequestEach) {
  Ref<Array> bars = copyDescendantsWithRole(window.get(), str(kAXProgressIndicatorRole));
  EXPECT_EQ(serials(bars.get()), (std::vector<std::uint64_t>{serial("bar1"), serial("bar2"), serial("lastBar")}));
  // The window and the 12 elements below it, each read once for its role and children.
  EXPECT_EQ(desktop.requestCount(Request::CopyMultipleAttributeValues), 13u);
  EXPECT_EQ(desktop.totalRequests(), 13u);
}

TEST_F(DescendantSearch, FindsTheElementOfARoleAfterAnother) {
  struct Case {
    const char* after;
    const char* role;
    const char* expected;  // null: none
  };
  const Case cases[] = {
      {"bar1", kAXStaticTextRole, "status1"},
      {"title1", kAXStaticTextRole, "status1"},
      // Past a sibling and into another subtree.
      {"bar2", kAXStaticTextRole, "status2"},
      {"status1", kAXProgressIndicatorRole, "bar2"},
      {"status2", kAXStaticTextRole, nullptr},
      {"lastBar", kAXProgressIndicatorRole, nullptr},
  };
  for (const Case& test : cases) {
    Ref<Element> found = copyElementAfterWithRole(element(test.after).get(), window.get(), str(test.role));
    EXPECT_EQ(desktop.serialOf(found.get()), test.expected ? serial(test.expected) : 0u) << test.after;
  }
  // An element not below the one searched has nothing after it there.
  EXPECT_FALSE(copyElementAfterWithRole(element("app").get(), window.get(), str(kAXStaticTextRole)));
  EXPECT_FALSE(copyElementAfterWithRole(nullptr, window.get(), str(kAXStaticTextRole)));
}

TEST_F(DescendantSearch, StopsWhenItsTimeRunsOut) {
  // The title takes half a second to answer: the search looks at nothing after it.
  desktop.hang(element("title1").get(), 0.5);
  Ref<Array> texts = copyDescendantsWithRole(window.get(), str(kAXStaticTextRole), 0.3);
  EXPECT_EQ(serials(texts.get()), std::vector<std::uint64_t>{serial("title1")});
  EXPECT_EQ(desktop.requestCount(Request::CopyMultipleAttributeValues), 4u);
}

using BigWindowSearch = SimulatedApp;

TEST_F(BigWindowSearch, FindsWhatLiesAfterAHundredThousandElements) {
  std::string tree = "AXApplication\n++AXWindow #window\n";
  for (int i = 0; i < 100000; ++i) tree += "++++AXStaticText\n";
  tree += "++++AXProgressIndicator #bar\n";
  ASSERT_NO_FATAL_FAILURE(launch(tree.c_str()));
  Ref<Array> bars = copyDescendantsWithRole(element("window").get(), str(kAXProgressIndicatorRole));
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->count(), 1u);
  EXPECT_EQ(bars->at(0), element("bar").get());
}

TEST_F(DescendantSearch, VisitsEachElementOnceWhereTheTreePointsBackUp) {
  // A group that lists its own window and itself among its children.
  Ref<Element> job = element("job2");
  desktop.setAttribute(job.get(), kAXChildrenAttribute,
                       Array::create({Ref<Object>::retain(window.get()), Ref<Object>::retain(job.get()),
                                      Ref<Object>::retain(element("bar2").get())}));
  expectNothingLeft([&] {
    Ref<Array> bars = copyDescendantsWithRole(window.get(), str(kAXProgressIndicatorRole));
    EXPECT_EQ(serials(bars.get()), (std::vector<std::uint64_t>{serial("bar1"), serial("bar2"), serial("lastBar")}));
  });
  // The list holds the handles it names: taken away, so the group does not hold itself.
  desktop.removeAttribute(job.get(), kAXChildrenAttribute);
}

TEST_F(DescendantSearch, GivesUpOnAnElementThatCannotBeRead) {
  desktop.failRequest(Request::CopyMultipleAttributeValues, element("job1").get());
  Ref<Array> bars = copyDescendantsWithRole(window.get(), str(kAXProgressIndicatorRole));
  EXPECT_EQ(serials(bars.get()), (std::vector<std::uint64_t>{serial("bar2"), serial("lastBar")}));
  EXPECT_FALSE(copyDescendantsWithRole(nullptr, str(kAXProgressIndicatorRole)));
}

}  // namespace
