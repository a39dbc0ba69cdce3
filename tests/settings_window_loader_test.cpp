// The settings-window loader every backend shares, over a widget factory, a delegate and a
// settings store that record what reaches them in one log: what it builds and connects, the
// order of a control's write and action, the order of teardown, and its errors.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserDefaults.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/SettingsWindowLoader.h"
#include "platform/sim/SimBundle.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

using Log = std::vector<std::string>;

// Notes in the log when the object holding it goes.
struct Farewell {
  // Held by reference, so the log must outlive every object with a Farewell in it; the fixture
  // declares its log ahead of the loader for that.
  Log& log;
  std::string name;
  ~Farewell() { log.push_back("gone " + name); }
};

// A window starts hidden and becomes visible only through orderFront, which lets a test choose
// what a reopen finds.
class RecordingWindow final : public Window {
 public:
  // The Farewell is built in place from its parts; a temporary one copied in would log a "gone" of
  // its own.
  RecordingWindow(Log& log, std::string name) : farewell_{log, std::move(name)} {}
  void orderFront() override { visible_ = true; }
  bool isVisible() const override { return visible_; }

 private:
  Farewell farewell_;
  bool visible_ = false;
};

// Text and colour from the resource are dropped here, so they leave no line in the log.
class RecordingTextField final : public TextField {
 public:
  RecordingTextField(Log& log, std::string name) : farewell_{log, std::move(name)} {}
  void setStringValue(const String*) override {}
  void setTextColor(Color) override {}

 private:
  Farewell farewell_;
};

// Stands for a checkbox, a button and a field alike, and for the object the delegate borrows
// during launching.
class RecordingControl final : public Object {
 public:
  RecordingControl(Log& log, std::string name) : farewell_{log, std::move(name)} {}
  TypeID typeID() const override { return TypeID::Other; }

 private:
  Farewell farewell_;
};

// Each make function builds its recording object, then passes it through note, which logs it and
// remembers its address before the caller gets the reference.
class RecordingWidgets final : public common::SettingsWidgetFactory {
 public:
  explicit RecordingWidgets(Log& log) : log_(log) {}
  Ref<Window> makeWindow(const UserInterfaceObject& description) override {
    return note(description, make<RecordingWindow>(log_, description.name));
  }
  Ref<TextField> makeTextField(const UserInterfaceObject& description) override {
    return note(description, make<RecordingTextField>(log_, description.name));
  }
  Ref<Object> makeControl(const UserInterfaceObject& description) override {
    return note(description, make<RecordingControl>(log_, description.name));
  }

  // Plain pointers that keep nothing alive: they may be followed only while the loader still holds
  // the widgets. After teardown only the map's size is of use.
  std::map<std::string, Object*> made;

 private:
  // A description without a title logs empty quotes, as in: make textfield message "".
  template <class T>
  Ref<T> note(const UserInterfaceObject& description, Ref<T> widget) {
    log_.push_back("make " + description.kind + " " + description.name + " \"" + description.title + "\"");
    made[description.name] = widget.get();
    return widget;
  }
  Log& log_;
};

// Logs each call from the loader and keeps the pointers it was given, so a test can check both the
// order of calls and which objects came with them.
class RecordingDelegate final : public ApplicationDelegate {
 public:
  explicit RecordingDelegate(Log& log) : log_(log) {}
  ~RecordingDelegate() override { log_.push_back("delegate gone"); }
  void applicationDidFinishLaunching(const Object*) override {
    log_.push_back("finished launching");
    // Borrowed during launching, so it goes when the launch's release scope ends.
    autorelease(make<RecordingControl>(log_, "borrowed"));
  }
  bool applicationShouldHandleReopen_hasVisibleWindows(bool visible) override {
    log_.push_back(visible ? "reopen, a window visible" : "reopen, no window visible");
    return true;
  }
  void connectOutlet(std::string_view outlet, Object* target) override {
    log_.push_back("outlet " + std::string(outlet));
    outlets[std::string(outlet)] = target;
  }
  bool performAction(std::string_view selector, Object* sender) override {
    log_.push_back("action " + std::string(selector));
    senders.push_back(sender);
    return true;
  }

  // Outlet name to target, not owned; compared by address with what the factory made.
  std::map<std::string, Object*> outlets;
  std::vector<Object*> senders;

 private:
  Log& log_;
};

// No test hands this object to the loader: the installation_ member is what brings the loader's
// writes here.
class RecordingDefaults final : public UserDefaultsService {
 public:
  explicit RecordingDefaults(Log& log) : log_(log) {}
  void registerDefaults(const Dictionary&) override {}
  // Every key reads as unset, so no control finds a stored value.
  Ref<Object> objectForKey(const String&) override { return nullptr; }
  void setObject_forKey(const Object* value, const String& key) override {
    log_.push_back("write " + key.text() + " = " + (value ? value->description() : "<null>"));
  }

 private:
  Log& log_;
  Installed<UserDefaultsService> installation_{*this};
};

// The three controls cover the combinations: launchAtLogin has a key and an action, open only an
// action, note only a key. Names must differ, since the factory's map is keyed by them, and the
// delegate line must match the name the fixture registers.
constexpr const char* kResource = R"(delegate RecordingDelegate
window settings title="Settings"
window about title="About"
textfield message window=settings text="Hello" color=red
checkbox launchAtLogin window=settings title="Launch" key=LaunchAtLogin action=changeSetting:
button open window=settings title="Open" action=open:
field note window=settings title="Note" key=Note
outlet window=settings message=message
)";

// Members are destroyed in reverse order: the loader goes first, while the widgets factory, the
// defaults and the log it reports to are still there.
class SettingsWindowLoaderTest : public ::testing::Test {
 protected:
  SettingsWindowLoaderTest() {
    registerDelegateClass("RecordingDelegate", [this] { return std::make_unique<RecordingDelegate>(log); });
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // launch reads it.
  void writeResource(const char* text) { std::ofstream(resources.path() + "/MainMenu.ui") << text; }
  // Clears the log after launching, so that a test sees only the lines its own steps cause.
  void launch() {
    writeResource(kResource);
    ASSERT_TRUE(loader->launch(widgets)) << loader->error();
    log.clear();
  }
  // Needs a successful launch of kResource: the pointer is followed unchecked, and the cast relies
  // on the class named there.
  RecordingDelegate& delegate() { return static_cast<RecordingDelegate&>(*loader->delegate()); }

  // Taken before the other members are built, as the count that teardown must return to.
  const std::size_t before = Object::liveCount();
  Log log;
  TempFolder resources;
  sim::SimBundle bundle{std::nullopt, resources.path()};
  RecordingDefaults defaults{log};
  RecordingWidgets widgets{log};
  // Optional so that a test can end the loader early with reset, or start a new one with emplace.
  std::optional<common::SettingsWindowLoader> loader{std::in_place};
};

TEST_F(SettingsWindowLoaderTest, BuildsEveryObjectConnectsTheOutletsToThemAndFinishesInAReleaseScope) {
  writeResource(kResource);
  ASSERT_TRUE(loader->launch(widgets)) << loader->error();
  // The whole log in exact order: widgets as the resource lists them, outlets once all widgets
  // exist, then launching. "gone borrowed" as the last line shows that the release scope ended
  // before launch returned.
  EXPECT_EQ(log, (Log{"make window settings \"Settings\"", "make window about \"About\"", "make textfield message \"\"",
                      "make checkbox launchAtLogin \"Launch\"", "make button open \"Open\"", "make field note \"Note\"",
                      "outlet window", "outlet message", "finished launching", "gone borrowed"}));
  EXPECT_EQ(delegate().outlets, (std::map<std::string, Object*>{{"window", widgets.made.at("settings")},
                                                                {"message", widgets.made.at("message")}}));
  for (const auto& [name, widget] : widgets.made) EXPECT_EQ(loader->object(name), widget) << name;
  EXPECT_EQ(loader->object("nothing"), nullptr);
}

TEST_F(SettingsWindowLoaderTest, AControlWritesItsKeyThenSendsItsActionWithItselfAsSender) {
  launch();
  struct Use {
    const char* control;
    const char* value;  // null: the control was used without a value
    bool known;
    Log log;
  };
  // A null value skips the write but still sends the action. The window and the text field exist
  // but are not controls, so using them returns false and logs nothing, just like an unknown name.
  const Use uses[] = {
      {"launchAtLogin", "on", true, {"write LaunchAtLogin = on", "action changeSetting:"}},
      {"launchAtLogin", nullptr, true, {"action changeSetting:"}},
      {"open", "on", true, {"action open:"}},
      {"note", "hi", true, {"write Note = hi"}},
      {"settings", "on", false, {}},
      {"message", "on", false, {}},
      {"nothing", "on", false, {}},
  };
  for (const Use& use : uses) {
    SCOPED_TRACE(std::string(use.control) + " with " + (use.value ? use.value : "no value"));
    ReleaseScope scope;
    log.clear();
    delegate().senders.clear();
    Ref<String> value = use.value ? String::create(use.value) : nullptr;
    EXPECT_EQ(loader->useControl(use.control, value.get()), use.known);
    EXPECT_EQ(log, use.log);
    // The log check above already fixes how many actions were sent, so this loop only has to check
    // who sent them; it does nothing for a row without an action.
    for (Object* sender : delegate().senders) EXPECT_EQ(sender, widgets.made.at(use.control));
  }
}

TEST_F(SettingsWindowLoaderTest, ReopenTellsTheDelegateWhetherAnyWindowIsVisible) {
  launch();
  loader->reopen();
  // Only the second window is shown while settings stays hidden, so one visible window out of two
  // must be enough.
  static_cast<Window*>(widgets.made.at("about"))->orderFront();
  loader->reopen();
  EXPECT_EQ(log, (Log{"reopen, no window visible", "reopen, a window visible"}));
}

TEST_F(SettingsWindowLoaderTest, TheDelegateGoesBeforeTheWidgetsItsOutletsPointAt) {
  launch();
  loader.reset();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "delegate gone");
  // One line for the delegate and one for each of the six widgets, 7 in all; the order among the
  // widgets is left open.
  EXPECT_EQ(log.size(), 1 + widgets.made.size());
  EXPECT_EQ(Object::liveCount(), before);
}

TEST_F(SettingsWindowLoaderTest, ABadResourceOrDelegateClassIsAnErrorAndBuildsNothing) {
  const std::string path = resources.path() + "/MainMenu.ui";
  struct Case {
    const char* resource;  // null: there is no resource file; "FIFO": a FIFO, never waited on
    std::string error;
  };
  const Case cases[] = {
      {nullptr, path + ": cannot be read"},
      {"FIFO", path + ": cannot be read: Not a regular file"},
      {"delegate RecordingDelegate\nwindow\n", path + ": line 2: expected a name after window"},
      {"delegate RecordingDelegate\nwindow \"\"\n", path + ": line 2: expected a name after window"},
      {"delegate RecordingDelegate\nwindow settings\noutlet =settings\n",
       path + ": line 3: expected outlet=object, got \"=settings\""},
      {"delegate Nobody\nwindow settings\noutlet window=settings\n", path + ": no delegate class named Nobody"},
  };
  // An open that waits for a FIFO's writer would hang the test: the alarm ends it as a failure.
  alarm(60);
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.error);
    // Clears away the previous case's file: mkfifo fails on an existing path, and opening a
    // leftover FIFO for writing would wait for a reader.
    std::filesystem::remove(path);
    if (bad.resource && std::string(bad.resource) == "FIFO")
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    else if (bad.resource)
      writeResource(bad.resource);
    // A fresh loader for each case, so no error or delegate carries over from the one before.
    loader.emplace();
    EXPECT_FALSE(loader->launch(widgets));
    EXPECT_EQ(loader->error(), bad.error);
    EXPECT_EQ(loader->delegate(), nullptr);
    // The message is evaluated only on failure, when the log has a first line to show.
    EXPECT_TRUE(log.empty()) << log.front();
  }
  // Cancels the pending alarm, which would otherwise end the test program during a later test.
  alarm(0);
}

}  // namespace
