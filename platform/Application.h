#pragma once
// The application object: its main routine loads the main user-interface resource (the
// settings window and its controls), creates the one delegate the resource names, connects
// the delegate's outlets, tells it that launching has finished and runs the main run loop.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Object.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

enum class Color { Black, Red, Gray };

class Window : public Object {
 public:
  TypeID typeID() const override { return TypeID::Other; }
  // Brings the window to the front of its application's windows and shows it (orderFront:).
  virtual void orderFront() = 0;
  virtual bool isVisible() const = 0;
};

class TextField : public Object {
 public:
  TypeID typeID() const override { return TypeID::Other; }
  virtual void setStringValue(const String* text) = 0;
  virtual void setTextColor(Color color) = 0;
};

// The application delegate protocol, and how the resource reaches the delegate.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching(const Object* notification) = 0;
  virtual bool applicationShouldHandleReopen_hasVisibleWindows(bool hasVisibleWindows) = 0;
  // An outlet of the resource: `target` is kept alive by the application object.
  virtual void connectOutlet(std::string_view outlet, Object* target) = 0;
  // An action sent by a control (a selector such as "changeSetting:"); false when unknown.
  virtual bool performAction(std::string_view selector, Object* sender) = 0;
};

// Creates a delegate class named by the resource; runs its class initialisation first, once.
using DelegateFactory = std::function<std::unique_ptr<ApplicationDelegate>()>;
void registerDelegateClass(std::string_view className, DelegateFactory factory);
std::unique_ptr<ApplicationDelegate> createDelegate(std::string_view className);

class ApplicationService {
 public:
  virtual ~ApplicationService() = default;
  // NSApplicationMain: loads the resource, creates the delegate, finishes launching and runs.
  virtual int main(int argc, char** argv) = 0;
  virtual void activateIgnoringOtherApps(bool flag) = 0;
  // The preference-panes folders of the system domain, with "~" expanded.
  virtual std::vector<std::string> systemPreferencePanesDirectories() = 0;
};

// The process's result: 1 when no application object is installed.
int NSApplicationMain(int argc, char** argv);
void NSAppActivateIgnoringOtherApps(bool flag);
std::vector<std::string> NSSearchPathForSystemPreferencePanesDirectories();

}  // namespace platform
