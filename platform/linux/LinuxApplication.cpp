#include "platform/linux/LinuxApplication.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Log.h"
#include "platform/base/ReleaseScope.h"
#include "platform/base/UserInterface.h"

namespace platform::lnx {

namespace {

const char* colorName(Color color) { return color == Color::Red ? "red" : color == Color::Gray ? "gray" : "black"; }

Color colorNamed(std::string_view name) {
  if (name == "red") return Color::Red;
  if (name == "gray") return Color::Gray;
  return Color::Black;
}

class LoggedTextField final : public TextField {
 public:
  LoggedTextField(std::string text, Color color) : text_(std::move(text)), color_(color) {}
  void setStringValue(const String* text) override { text_ = text ? text->text() : std::string(); }
  void setTextColor(Color color) override { color_ = color; }
  std::string line() const { return text_ + " (" + colorName(color_) + ")"; }

 private:
  std::string text_;
  Color color_;
};

class LoggedWindow final : public Window {
 public:
  explicit LoggedWindow(std::string title) : title_(std::move(title)) {}
  void orderFront() override {
    visible_ = true;
    std::string text;
    for (const LoggedTextField* field : fields) text += " " + field->line();
    NSLog("Window \"%s\" shown:%s", {title_, text});
  }
  bool isVisible() const override { return visible_; }
  std::vector<const LoggedTextField*> fields;

 private:
  std::string title_;
  bool visible_ = false;
};

class InertControl final : public Object {
 public:
  TypeID typeID() const override { return TypeID::Other; }
};

}  // namespace

// The delegate goes before the objects its outlets point at.
LinuxApplication::~LinuxApplication() { delegate_.reset(); }

int LinuxApplication::main(int, char**) {
  const std::string path = resourcesPath_ + "/MainMenu.ui";
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  UserInterfaceDescription description = parseUserInterface(text.str());
  if (!file || !description.error.empty()) {
    NSLog("%s: %s", {path, file ? description.error : std::string("cannot be read")});
    return 1;
  }
  delegate_ = createDelegate(description.delegateClass);
  if (!delegate_) {
    NSLog("%s: no delegate class named %s", {path, description.delegateClass});
    return 1;
  }
  for (const UserInterfaceObject& object : description.objects) {
    if (object.kind == "window") {
      objects_[object.name] = make<LoggedWindow>(object.title);
    } else if (object.kind == "textfield") {
      Ref<LoggedTextField> field = make<LoggedTextField>(object.text, colorNamed(object.color));
      if (auto* window = dynamic_cast<LoggedWindow*>(objects_[object.window].get()))
        window->fields.push_back(field.get());
      objects_[object.name] = field;
    } else {
      objects_[object.name] = make<InertControl>();
    }
  }
  for (const UserInterfaceOutlet& outlet : description.outlets) {
    auto target = objects_.find(outlet.object);
    if (target != objects_.end()) delegate_->connectOutlet(outlet.outlet, target->second.get());
  }
  platform::dispatch([&] { delegate_->applicationDidFinishLaunching(nullptr); });
  runLoop_.run();
  return 0;
}

}  // namespace platform::lnx
