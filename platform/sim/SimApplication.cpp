#include "platform/sim/SimApplication.h"

#include <fstream>
#include <sstream>

#include "platform/Bundle.h"
#include "platform/base/ReleaseScope.h"
#include "platform/UserDefaults.h"

namespace platform::sim {

namespace {

Color colorNamed(std::string_view name) {
  if (name == "red") return Color::Red;
  if (name == "gray") return Color::Gray;
  return Color::Black;
}

}  // namespace

SimApplication::SimApplication(Desktop& desktop) : desktop_(desktop), installation_(*this) {}

// The delegate goes before the objects its outlets point at.
SimApplication::~SimApplication() { delegate_.reset(); }

bool SimApplication::launch() {
  auto* bundle = installed<BundleService>();
  const std::string path = (bundle ? bundle->resourcesPath() : std::string(".")) + "/MainMenu.ui";
  std::ifstream file(path);
  if (!file) {
    error_ = path + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  UserInterfaceDescription description = parseUserInterface(text.str());
  if (!description.error.empty()) {
    error_ = path + ": " + description.error;
    return false;
  }
  delegate_ = createDelegate(description.delegateClass);
  if (!delegate_) {
    error_ = path + ": no delegate class named " + description.delegateClass;
    return false;
  }
  for (const UserInterfaceObject& object : description.objects) {
    Ref<Object> made;
    if (object.kind == "window")
      made = make<SimWindow>(object.title);
    else if (object.kind == "textfield")
      made = make<SimTextField>(object.text, colorNamed(object.color));
    else
      made = make<SimControl>(object);
    objects_[object.name] = std::move(made);
  }
  for (const UserInterfaceOutlet& outlet : description.outlets)
    delegate_->connectOutlet(outlet.outlet, objects_.at(outlet.object).get());
  ReleaseScope scope;
  delegate_->applicationDidFinishLaunching(nullptr);
  return true;
}

int SimApplication::main(int, char**) {
  if (!launch()) return 1;
  desktop_.runLoop().run();
  return 0;
}

void SimApplication::activateIgnoringOtherApps(bool) { ++activations_; }

void SimApplication::reopen() {
  desktop_.runLoop().perform([this] {
    bool visible = false;
    for (const auto& [name, object] : objects_)
      if (auto* window = dynamic_cast<SimWindow*>(object.get())) visible = visible || window->isVisible();
    if (delegate_) delegate_->applicationShouldHandleReopen_hasVisibleWindows(visible);
  });
}

bool SimApplication::useControl(std::string_view name, Ref<Object> value) {
  auto found = objects_.find(name);
  auto* control = found == objects_.end() ? nullptr : dynamic_cast<SimControl*>(found->second.get());
  if (!control) return false;
  desktop_.runLoop().perform([this, control = Ref<SimControl>::retain(control), value = std::move(value)] {
    const UserInterfaceObject& description = control->userInterface();
    if (!description.key.empty() && value) defaultsSetObject_forKey(value.get(), str(description.key));
    if (delegate_ && !description.action.empty()) delegate_->performAction(description.action, control.get());
  });
  return true;
}

SimWindow* SimApplication::window(std::string_view name) const {
  auto found = objects_.find(name);
  return found == objects_.end() ? nullptr : dynamic_cast<SimWindow*>(found->second.get());
}

SimTextField* SimApplication::textField(std::string_view name) const {
  auto found = objects_.find(name);
  return found == objects_.end() ? nullptr : dynamic_cast<SimTextField*>(found->second.get());
}

}  // namespace platform::sim
