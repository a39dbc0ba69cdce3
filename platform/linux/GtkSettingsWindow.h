#pragma once
// The settings window as GTK 3 widgets, which the shared loader has built from the main
// user-interface resource: each window of the resource a window, its objects below one
// another in the resource's order. Controls show their settings afresh each time their
// window is shown, and hand what the user does to the function given to the factory.
// Closing the window hides it; the application keeps running. GTK's own types stay here.
// Every text is in the desktop's words and the user's language (LinuxWords.h), every control
// has an accessible name, and a field's label is related to it as screen readers expect.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/common/SettingsWindowLoader.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::lnx {

// What the user did with a control: the control and the value it has now (null for a button).
using ControlUse = std::function<void(const UserInterfaceObject& control, Ref<Object> value)>;

class GtkMessageField final : public TextField {
 public:
  explicit GtkMessageField(const UserInterfaceObject& description);
  ~GtkMessageField() override;

  void setStringValue(const String* text) override;
  void setTextColor(Color color) override;
  // What it shows.
  const std::string& text() const { return text_; }
  Color color() const { return color_; }
  GtkWidget* widget() const { return label_; }

 private:
  GtkWidget* label_;
  std::string text_;
  Color color_;
};

// A checkbox, field or button.
class GtkSettingsControl final : public Object {
 public:
  GtkSettingsControl(const UserInterfaceObject& description, ControlUse use);
  ~GtkSettingsControl() override;
  TypeID typeID() const override { return TypeID::Other; }

  // Shows the control's setting, without counting as the user's change.
  void refresh();
  GtkWidget* widget() const { return row_; }
  // The check button, entry or button itself, as a screen reader finds it.
  GtkWidget* input() const { return input_; }
  const UserInterfaceObject& described() const { return description_; }
  // Makes it usable only while `checkbox` is ticked.
  void enableBy(const GtkSettingsControl& checkbox);

  // --- what the user sees and does, as the widgets themselves do it ---
  bool isChecked() const;
  bool isEnabled() const;
  std::string text() const;
  // What the window says beside a field about the text it does not take; empty when none.
  std::string problem() const;
  void click();
  // Types `text` into a field in place of its text and presses Return.
  void enter(const std::string& text);

 private:
  void makeField(const std::string& title);
  void commitField();
  void sayProblem(const std::string& problem);

  UserInterfaceObject description_;
  ControlUse use_;
  GtkWidget* row_;                // what the window holds
  GtkWidget* input_;              // the check button, entry or button itself
  GtkWidget* problem_ = nullptr;  // a field's line about what it does not take
};

class GtkSettingsWindow final : public Window {
 public:
  explicit GtkSettingsWindow(const UserInterfaceObject& description);
  ~GtkSettingsWindow() override;

  // Brings the window to the front with its controls' settings, and logs its messages.
  void orderFront() override;
  bool isVisible() const override;
  void add(Ref<GtkMessageField> field);
  void add(Ref<GtkSettingsControl> control);
  // Replaces the text of the window's first message (whether accessibility is on), keeping
  // its colour.
  void tellUser(const std::string& text);
  // The X window, 0 before it is first shown or when GTK draws it on Wayland.
  unsigned long xWindow() const;

 private:
  std::string title_;
  std::string logged_;  // the messages last logged while shown
  GtkWidget* window_;
  GtkWidget* box_;
  std::vector<Ref<GtkMessageField>> fields_;
  std::vector<Ref<GtkSettingsControl>> controls_;
};

class GtkSettingsWidgets final : public common::SettingsWidgetFactory {
 public:
  explicit GtkSettingsWidgets(ControlUse use) : use_(std::move(use)) {}

  Ref<Window> makeWindow(const UserInterfaceObject& description) override;
  Ref<TextField> makeTextField(const UserInterfaceObject& description) override;
  Ref<Object> makeControl(const UserInterfaceObject& description) override;

 private:
  ControlUse use_;
  // The loader keeps them alive while it builds.
  std::map<std::string, GtkSettingsWindow*> windows_;
};

}  // namespace platform::lnx
