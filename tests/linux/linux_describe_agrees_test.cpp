// describe's title, role, states and actions agree with what the accessibility service
// reports of the same element, read raw from the bus, for elements of the GTK fixture, thunar
// and dolphin on the headless desktop (under openbox).

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "platform/linux/AtspiElement.h"
#include "platform/linux/AtspiRoles.h"
#include "platform/linux/AtspiStates.h"
#include "platform/linux/X11Display.h"
#include "tests/linux/support/BusMonitor.h"
#include "tests/linux/support/FileManagers.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

// For each application, SetUp starts it on the desktop and opens a separate connection to the
// accessibility bus. The test walks the application's tree, picks elements with the path of child
// indices leading to each, and reads every one twice: through direct bus calls in rawOf, and
// through the inspector run as a child process with the same path. Raw roles and actions are
// turned into the interface's names before they are looked for in the inspector's text. The two
// readings come one after the other from a live application, so an element must not change between
// them.
constexpr std::size_t kElements = 10;
constexpr double kStartSeconds = 60;

// The interface's names for the toolkits' actions, in any case.
struct ActionName {
  const char* toolkit;
  const char* interface;
} kActionNames[] = {{"click", kAXPressAction},
                    {"press", kAXPressAction},
                    {"toggle", kAXPressAction},
                    {"activate", kAXConfirmAction},
                    {"showmenu", kAXShowMenuAction}};

// Upper and lower case count as equal, so "Click" and "press" both give kAXPressAction; a name
// outside the table comes back unchanged.
std::string interfaceAction(const std::string& toolkit) {
  for (const ActionName& name : kActionNames)
    if (g_ascii_strcasecmp(name.toolkit, toolkit.c_str()) == 0) return name.interface;
  return toolkit;
}

// What the service says of one element, asked on the bus without the backend.
struct Raw {
  std::string name, role;
  lnx::StateSet states;
  std::vector<std::string> actions;
};

// The element only lends its bus name and path. The reply belongs to the caller, who must unref
// it; it is null when the call fails or takes longer than 5 seconds.
GVariant* ask(GDBusConnection* bus, Element* element, const char* interface, const char* method, GVariant* arguments) {
  lnx::AtspiElement* remote = lnx::asAtspi(element);
  return g_dbus_connection_call_sync(bus, remote->busName().c_str(), remote->path().c_str(), interface, method,
                                     arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

Raw rawOf(GDBusConnection* bus, Element* element) {
  // A question that gets no reply leaves its field at the default, and the comparison then runs
  // against that.
  Raw raw;
  if (GVariant* role = ask(bus, element, "org.a11y.atspi.Accessible", "GetRole", nullptr)) {
    std::uint32_t number = 0;
    g_variant_get(role, "(u)", &number);
    raw.role = lnx::axRoleOf(lnx::roleFromBus(number));
    g_variant_unref(role);
  }
  if (GVariant* name = ask(bus, element, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"))) {
    // Properties.Get wraps the value in a variant, and unpacking "(v)" gives a new reference: both
    // it and the reply are released, after the string has been copied.
    GVariant* text = nullptr;
    g_variant_get(name, "(v)", &text);
    raw.name = g_variant_get_string(text, nullptr);
    g_variant_unref(text);
    g_variant_unref(name);
  }
  if (GVariant* state = ask(bus, element, "org.a11y.atspi.Accessible", "GetState", nullptr)) {
    GVariant* words = g_variant_get_child_value(state, 0);
    gsize count = 0;
    const guint32* bits = static_cast<const guint32*>(g_variant_get_fixed_array(words, &count, sizeof(guint32)));
    // The states come as two 32-bit words, the low one first: bit 3 of the second word is state
    // 35. The cast to 64 bits must come before the shift, and the words must be read before they
    // are released, as bits points into them.
    if (count == 2) raw.states = lnx::StateSet((std::uint64_t(bits[1]) << 32) | bits[0]);
    g_variant_unref(words);
    g_variant_unref(state);
  }
  if (GVariant* actions = ask(bus, element, "org.a11y.atspi.Action", "GetActions", nullptr)) {
    GVariantIter* iter = nullptr;
    const gchar *name = nullptr, *description = nullptr, *keys = nullptr;
    // "&s" lends strings that live inside the reply, so each is copied into raw.actions before the
    // reply is released.
    g_variant_get(actions, "(a(sss))", &iter);
    while (g_variant_iter_next(iter, "(&s&s&s)", &name, &description, &keys)) raw.actions.push_back(name);
    g_variant_iter_free(iter);
    g_variant_unref(actions);
  }
  return raw;
}

// A failed or overdue run is recorded as a failure, yet its output is still returned, so the
// comparisons go on.
std::string describe(const std::string& application, const std::string& path) {
  ChildProcess inspector({TARNWICK_INSPECT, "describe", application, path});
  EXPECT_EQ(inspector.waitForExit(kStartSeconds), 0) << inspector.output(true);
  return inspector.output();
}

// The closing quote and line end make the match cover the whole value: "Copy" is not found in a
// line that says "Copy to".
std::string line(const std::string& attribute, const std::string& value) {
  return "   " + attribute + ":  \u201C" + value + "\u201D\n";
}

// The path joins child indices from the application down: "0.2" is the third child of its first
// child.
struct Walked {
  Ref<Element> element;
  std::string path;
};

// Depth first, those with actions before the rest, kElements in all.
std::vector<Walked> elementsToCompare(Element* application) {
  std::vector<Walked> withActions, others, pending{{Ref<Element>::retain(application), ""}};
  // The bound of 500 visited elements keeps a huge tree from holding up the test.
  for (std::size_t seen = 0; !pending.empty() && seen < 500; ++seen) {
    // Moved out before the erase, since the pushes below may reallocate pending. Taking from the
    // front and adding at the back visits a level before the one beneath it.
    Walked current = std::move(pending.front());
    pending.erase(pending.begin());
    std::vector<Ref<Element>> children = elementsOf(current.element.get(), kAXChildrenAttribute);
    for (std::size_t i = 0; i < children.size(); ++i)
      pending.push_back(
          {children[i], current.path.empty() ? std::to_string(i) : current.path + "." + std::to_string(i)});
    // The application itself has no path and is not compared; only its descendants are.
    if (current.path.empty()) continue;
    Ref<Array> actions;
    AXUIElementCopyActionNames(current.element.get(), actions.InitializeInto());
    (actions && actions->count() ? withActions : others).push_back(std::move(current));
  }
  withActions.insert(withActions.end(), others.begin(), others.end());
  if (withActions.size() > kElements) withActions.resize(kElements);
  return withActions;
}

class LinuxDescribeAgreesTest : public LinuxDesktopTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here.
    if (HasFatalFailure()) return;
    std::string which = GetParam();
    if (which != "gtk_fixture" && !std::filesystem::exists("/usr/bin/" + which))
      GTEST_SKIP() << which << " is missing (run tools/setup)";
    std::string problem;
    display = lnx::X11Display::open(&problem);
    ASSERT_TRUE(display) << problem;
    windowManager = startWindowManager(*display);
    ASSERT_TRUE(windowManager);
    if (which == "gtk_fixture") {
      fixture = startFixture();
      command(*fixture, "copy a \"Copy\"");
      ASSERT_TRUE(waitForWindow(fixture->pid(), "Copy", &application));
    } else {
      running = std::make_unique<RunningFileManager>(
          fileManagerNamed(which), CopyRequest{"", "", folder.path()}, folder.path() + "/log",
          [this](const std::function<bool()>& done, double seconds) { return runUntil(done, seconds); });
      ASSERT_TRUE(running->ready()) << running->log();
      application = running->application();
    }
    // The message bus flag makes the connection say Hello and receive a name, without which the
    // bus would route none of its calls.
    bus = g_dbus_connection_new_for_address_sync(accessibilityBusAddress().c_str(),
                                                 GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(bus);
  }
  // This runs after a skipped or failed SetUp too, so any member may still be unset. The element
  // is let go before its application ends, and the display after the window manager.
  void TearDown() override {
    if (bus) g_object_unref(bus);
    application.reset();
    if (running) running->quit();
    running.reset();
    fixture.reset();
    windowManager.reset();
    display.reset();
    LinuxDesktopTest::TearDown();
  }

  TempFolder folder;
  std::unique_ptr<lnx::X11Display> display;
  std::unique_ptr<ChildProcess> windowManager, fixture;
  std::unique_ptr<RunningFileManager> running;
  Ref<Element> application;
  GDBusConnection* bus = nullptr;
};

TEST_P(LinuxDescribeAgreesTest, TitleRoleStatesAndActionsAreTheServices) {
  std::vector<Walked> elements = elementsToCompare(application.get());
  // Demanding the full number keeps a nearly empty tree from passing after a few comparisons or
  // none.
  ASSERT_EQ(elements.size(), kElements);
  for (const Walked& walked : elements) {
    Raw raw = rawOf(bus, walked.element.get());
    std::string description = describe(GetParam(), walked.path);
    SCOPED_TRACE(walked.path + ":\n" + description);
    EXPECT_NE(description.find(line(kAXTitleAttribute, raw.name)), std::string::npos);
    EXPECT_NE(description.find(line(kAXRoleAttribute, raw.role)), std::string::npos);
    EXPECT_NE(description.find(line(kAXEnabledAttribute, raw.states.enabled() ? "1" : "0")), std::string::npos);
    EXPECT_NE(description.find(line(kAXFocusedAttribute, raw.states.has(lnx::State::kFocused) ? "1" : "0")),
              std::string::npos);
    // The selected state is compared only where the service says the element can be selected.
    if (raw.states.has(lnx::State::kSelectable)) {
      EXPECT_NE(description.find(line(kAXSelectedAttribute, raw.states.has(lnx::State::kSelected) ? "1" : "0")),
                std::string::npos);
    }
    // This goes one way: each action of the service must be described, while further described
    // actions are accepted.
    for (const std::string& action : raw.actions)
      EXPECT_NE(description.find("   " + interfaceAction(action) + " - "), std::string::npos) << action;
  }
}

// Each value both chooses what SetUp starts and names the application to the inspector.
INSTANTIATE_TEST_SUITE_P(Toolkits, LinuxDescribeAgreesTest, ::testing::Values("gtk_fixture", "thunar", "dolphin"));

}  // namespace
