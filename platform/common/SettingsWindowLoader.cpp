/*
 * Turns the parsed resource into live objects and routes later user input through them. launch()
 * fills the map that the lookups, reopen() and useControl() read, so until it has run they find no
 * object. Each entry keeps the description beside the built object, because useControl() takes the
 * settings key and the action from the one and the sender from the other. Outlets are handed to
 * the delegate as plain pointers to objects the map holds.
 */
#include "platform/common/SettingsWindowLoader.h"

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/MainUserInterface.h"

namespace platform::common {

namespace {

Ref<Object> build(SettingsWidgetFactory& widgets, const UserInterfaceObject& description) {
  if (description.kind == "window") return widgets.makeWindow(description);
  if (description.kind == "textfield") return widgets.makeTextField(description);
  return widgets.makeControl(description);
}

// Mirrors the fallback in build(): whatever goes to makeControl() counts as a control, so a kind
// neither function names is one too.
bool isControl(const UserInterfaceObject& description) {
  return description.kind != "window" && description.kind != "textfield";
}

}  // namespace

Color colorNamed(std::string_view name) {
  if (name == "red") return Color::Red;
  if (name == "gray") return Color::Gray;
  return Color::Black;
}

// The delegate goes before the objects its outlets point at.
SettingsWindowLoader::~SettingsWindowLoader() { delegate_.reset(); }

bool SettingsWindowLoader::launch(SettingsWidgetFactory& widgets) {
  auto* bundle = installed<BundleService>();
  const std::string resourcesPath = bundle ? bundle->resourcesPath() : std::string(".");
  std::optional<UserInterfaceDescription> description = readMainUserInterface(resourcesPath, error_);
  if (!description) return false;
  delegate_ = createDelegate(description->delegateClass);
  if (!delegate_) {
    error_ = mainUserInterfacePath(resourcesPath) + ": no delegate class named " + description->delegateClass;
    return false;
  }
  // Every object is built before the first outlet is connected, so outlets may name objects in any
  // order. Their names must be among the objects, since at() throws for an unknown one.
  for (const UserInterfaceObject& object : description->objects)
    objects_[object.name] = Loaded{object, build(widgets, object)};
  for (const UserInterfaceOutlet& outlet : description->outlets)
    delegate_->connectOutlet(outlet.outlet, objects_.at(outlet.object).made.get());
  ReleaseScope scope;
  delegate_->applicationDidFinishLaunching(nullptr);
  return true;
}

Object* SettingsWindowLoader::object(std::string_view name) const {
  auto found = objects_.find(name);
  return found == objects_.end() ? nullptr : found->second.made.get();
}

const SettingsWindowLoader::Loaded* SettingsWindowLoader::control(std::string_view name) const {
  auto found = objects_.find(name);
  return found == objects_.end() || !isControl(found->second.description) ? nullptr : &found->second;
}

void SettingsWindowLoader::reopen() {
  bool visible = false;
  for (const auto& [name, loaded] : objects_)
    if (auto* window = dynamic_cast<Window*>(loaded.made.get())) visible = visible || window->isVisible();
  if (delegate_) delegate_->applicationShouldHandleReopen_hasVisibleWindows(visible);
}

bool SettingsWindowLoader::useControl(std::string_view name, const Object* value) {
  const Loaded* loaded = control(name);
  if (!loaded) return false;
  const UserInterfaceObject& description = loaded->description;
  // Stored before the action is sent, so a delegate that reads the key while handling the action
  // finds the new value. A null value skips the write but still sends the action.
  if (!description.key.empty() && value) defaultsSetObject_forKey(value, str(description.key));
  if (delegate_ && !description.action.empty()) delegate_->performAction(description.action, loaded->made.get());
  return true;
}

}  // namespace platform::common
