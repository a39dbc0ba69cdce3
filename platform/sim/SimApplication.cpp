/*
 * Builds the settings window and its controls as objects that only keep state, and passes a user's
 * actions on to the shared loader. launch() comes first; main() then runs the desktop's loop,
 * while a test can run that loop itself. Later actions are queued there, so their results show
 * only once the loop has turned.
 */
#include "platform/sim/SimApplication.h"

namespace platform::sim {

namespace {

class SimWidgets final : public common::SettingsWidgetFactory {
 public:
  Ref<Window> makeWindow(const UserInterfaceObject& description) override { return make<SimWindow>(description.title); }
  Ref<TextField> makeTextField(const UserInterfaceObject& description) override {
    return make<SimTextField>(description.text, common::colorNamed(description.color));
  }
  Ref<Object> makeControl(const UserInterfaceObject&) override { return make<SimControl>(); }
};

}  // namespace

SimApplication::SimApplication(Desktop& desktop) : desktop_(desktop), installation_(*this) {}

bool SimApplication::launch() {
  SimWidgets widgets;
  return loader_.launch(widgets);
}

int SimApplication::main(int, char**) {
  if (!launch()) return 1;
  desktop_.runLoop().run();
  return 0;
}

void SimApplication::activateIgnoringOtherApps(bool) { ++activations_; }

void SimApplication::reopen() {
  desktop_.runLoop().perform([this] { loader_.reopen(); });
}

bool SimApplication::useControl(std::string_view name, Ref<Object> value) {
  // The name is checked at once so the caller gets its answer; the queued change owns its own
  // name, as the caller's view may be gone by then.
  if (!loader_.hasControl(name)) return false;
  desktop_.runLoop().perform(
      [this, name = std::string(name), value = std::move(value)] { loader_.useControl(name, value.get()); });
  return true;
}

SimWindow* SimApplication::window(std::string_view name) const {
  // Null also when the name belongs to another kind of object, such as a text field.
  return dynamic_cast<SimWindow*>(loader_.object(name));
}

SimTextField* SimApplication::textField(std::string_view name) const {
  return dynamic_cast<SimTextField*>(loader_.object(name));
}

}  // namespace platform::sim
