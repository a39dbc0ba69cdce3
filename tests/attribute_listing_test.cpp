// The attribute names the simulated desktop lists for an element: its own listed attributes
// in order, then the derived ones it has; "AXWindow" only inside a window, which stays true
// as elements are added, destroyed and change role, however deep the tree.

#include <gtest/gtest.h>

#include <string>

#include "platform/AXNames.h"
#include "platform/sim/Desktop.h"
#include "tests/support/WorldTest.h"

using namespace platform;

namespace {

class Listing : public WorldTest<DesktopOnly> {
 protected:
  void SetUp() override {
    pid = desktop.launch({"com.example.app", "Example", "/Applications/Example.app"}, R"(AXApplication #app AXTitle="E"
++AXWindow #window AXTitle="Main"
++++AXGroup #group !AXParent
++++++AXStaticText #label AXValue="status" AXHidden?=1
++AXGroup #loose
++++AXButton #button AXWindow="mine"
)");
    ASSERT_GT(pid, 0) << desktop.lastError();
  }
  Element* element(const char* id) { return WorldTest::element(pid, id); }
  std::string listed(Element* element) {
    Ref<Array> names;
    if (AXUIElementCopyAttributeNames(element, names.InitializeInto()) != kAXErrorSuccess) return "failed";
    return names->description();
  }

  pid_t pid = -1;
};

TEST_F(Listing, OwnAttributesFirstThenTheDerivedOnesTheElementHas) {
  const std::pair<const char*, const char*> cases[] = {
      {"app", "(AXRole, AXTitle, AXWindows, AXChildren)"},
      {"window", "(AXRole, AXTitle, AXParent, AXChildren)"},
      {"group", "(AXRole, AXWindow, AXChildren)"},
      {"label", "(AXRole, AXValue, AXParent, AXWindow, AXChildren)"},
      {"loose", "(AXRole, AXParent, AXChildren)"},
      {"button", "(AXRole, AXWindow, AXParent, AXChildren)"},  // its own AXWindow, in its place
  };
  for (const auto& [id, names] : cases) EXPECT_EQ(listed(element(id)), names) << id;
}

TEST_F(Listing, FollowsElementsAddedDestroyedAndChangingRole) {
  Ref<Element> added = desktop.addChild(element("label"), "AXImage");
  Ref<Element> outside = desktop.addChildren(element("button"), "AXGroup\n++AXImage #outsideImage");
  EXPECT_EQ(listed(added.get()), "(AXRole, AXParent, AXWindow, AXChildren)");
  EXPECT_EQ(listed(element("outsideImage")), "(AXRole, AXParent, AXChildren)");

  // A group that becomes a window holds what lies below it; the old window stops holding.
  desktop.setAttribute(element("loose"), kAXRoleAttribute, String::create(kAXWindowRole));
  desktop.setAttribute(element("window"), kAXRoleAttribute, String::create("AXSheet"));
  EXPECT_EQ(listed(element("outsideImage")), "(AXRole, AXParent, AXWindow, AXChildren)");
  EXPECT_EQ(listed(element("loose")), "(AXRole, AXParent, AXChildren)");
  EXPECT_EQ(listed(added.get()), "(AXRole, AXParent, AXChildren)");
  EXPECT_EQ(listed(element("group")), "(AXRole, AXChildren)");

  desktop.destroy(outside.get());
  EXPECT_EQ(listed(outside.get()), "failed");
  Ref<Element> again = desktop.addChild(element("button"), "AXImage");
  EXPECT_EQ(listed(again.get()), "(AXRole, AXParent, AXWindow, AXChildren)");
}

TEST_F(Listing, TheFootOfAVeryDeepChainInsideAWindowListsItsWindow) {
  Ref<Element> foot = Ref<Element>::retain(element("window"));
  for (int level = 0; level < 100'000; ++level) foot = desktop.addChild(foot.get(), "AXGroup");
  EXPECT_EQ(listed(foot.get()), "(AXRole, AXParent, AXWindow, AXChildren)");
  desktop.setAttribute(element("window"), kAXRoleAttribute, String::create("AXGroup"));
  EXPECT_EQ(listed(foot.get()), "(AXRole, AXParent, AXChildren)");
}

}  // namespace
