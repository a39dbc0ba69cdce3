#pragma once
// The simulated application object: the shared loader reads the main user-interface
// resource and this builds its settings window and controls as state a test can see, and
// lets a test (or the scenario player) do what a user does: re-open the application, change
// a control, press a button. Installed while it lives; everything it delivers goes through
// the desktop's main run loop.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Application.h"
#include "platform/common/SettingsWindowLoader.h"
#include "platform/sim/Desktop.h"

namespace platform::sim {

class SimWindow final : public Window {
 public:
  explicit SimWindow(std::string title) : title_(std::move(title)) {}
  void orderFront() override {
    visible_ = true;
    ++orderFronts_;
  }
  bool isVisible() const override { return visible_; }
  const std::string& title() const { return title_; }
  std::size_t orderFronts() const { return orderFronts_; }

 private:
  std::string title_;
  bool visible_ = false;
  std::size_t orderFronts_ = 0;
};

class SimTextField final : public TextField {
 public:
  SimTextField(std::string text, Color color) : text_(std::move(text)), color_(color) {}
  void setStringValue(const String* text) override { text_ = text ? text->text() : std::string(); }
  void setTextColor(Color color) override { color_ = color; }
  const std::string& text() const { return text_; }
  Color color() const { return color_; }

 private:
  std::string text_;
  Color color_;
};

// A checkbox, field or button: the sender of its action. What it writes and sends is the
// loader's to know.
class SimControl final : public Object {
 public:
  TypeID typeID() const override { return TypeID::Other; }
};

class SimApplication final : public ApplicationService {
 public:
  explicit SimApplication(Desktop& desktop);

  // --- ApplicationService ---
  int main(int argc, char** argv) override;
  void activateIgnoringOtherApps(bool flag) override;
  std::vector<std::string> systemPreferencePanesDirectories() override { return preferencePanes_; }

  // Loads the resource, creates and connects the delegate and finishes launching, without
  // running the loop; false (with error()) when the resource or the delegate class is bad.
  bool launch();
  const std::string& error() const { return loader_.error(); }
  ApplicationDelegate* delegate() const { return loader_.delegate(); }

  // --- what a user does; each is handled on the main run loop ---
  void reopen();
  // Writes the control's settings key (if it has one), then sends its action; false when no
  // such control exists.
  bool useControl(std::string_view name, Ref<Object> value = nullptr);

  // --- state ---
  SimWindow* window(std::string_view name) const;
  SimTextField* textField(std::string_view name) const;
  std::size_t activations() const { return activations_; }
  void setPreferencePanesDirectories(std::vector<std::string> folders) { preferencePanes_ = std::move(folders); }

 private:
  Desktop& desktop_;
  common::SettingsWindowLoader loader_;
  std::size_t activations_ = 0;
  std::vector<std::string> preferencePanes_{"/System/Library/PreferencePanes"};
  Installed<ApplicationService> installation_;
};

}  // namespace platform::sim
