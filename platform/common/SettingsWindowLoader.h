#pragma once
// The application object's part that is the same on every desktop: it reads the main
// user-interface resource from the main bundle, creates the delegate class it names, has the
// backend build the settings window's widgets, connects the delegate's outlets to them and
// finishes launching. Afterwards the backend hands it what the user does, on the main thread.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Application.h"
#include "platform/base/UserInterface.h"

namespace platform::common {

// The text colour a resource's color= names ("red", "gray"); black for any other.
Color colorNamed(std::string_view name);

// What a backend builds for each object of the resource; the loader keeps it alive.
class SettingsWidgetFactory {
 public:
  virtual ~SettingsWidgetFactory() = default;
  virtual Ref<Window> makeWindow(const UserInterfaceObject& description) = 0;
  virtual Ref<TextField> makeTextField(const UserInterfaceObject& description) = 0;
  // A checkbox, field or button; it is the sender of the control's action.
  virtual Ref<Object> makeControl(const UserInterfaceObject& description) = 0;
};

class SettingsWindowLoader {
 public:
  SettingsWindowLoader() = default;
  ~SettingsWindowLoader();
  SettingsWindowLoader(const SettingsWindowLoader&) = delete;
  SettingsWindowLoader& operator=(const SettingsWindowLoader&) = delete;

  // Loads, connects and finishes launching inside a release scope of its own; false (with
  // error()) when the resource or the delegate class is bad.
  bool launch(SettingsWidgetFactory& widgets);
  const std::string& error() const { return error_; }
  ApplicationDelegate* delegate() const { return delegate_.get(); }
  // What the backend made for the resource's object of that name, or null.
  Object* object(std::string_view name) const;
  bool hasControl(std::string_view name) const { return control(name) != nullptr; }

  // --- what the user does ---
  // Tells the delegate, with whether any window is visible.
  void reopen();
  // Writes the control's settings key (if it has one and a value came), then sends its
  // action; false when no such control exists.
  bool useControl(std::string_view name, const Object* value);

 private:
  struct Loaded {
    UserInterfaceObject description;
    Ref<Object> made;
  };
  const Loaded* control(std::string_view name) const;

  std::string error_;
  std::unique_ptr<ApplicationDelegate> delegate_;
  std::map<std::string, Loaded, std::less<>> objects_;
};

}  // namespace platform::common
