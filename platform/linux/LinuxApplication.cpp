#include "platform/linux/LinuxApplication.h"

#include <gtk/gtk.h>

#include "platform/Log.h"
#include "platform/linux/LinuxAccessibilitySettings.h"
#include "platform/linux/LinuxWords.h"

namespace platform::lnx {

namespace {
constexpr std::string_view kOpenUniversalAccessAction = "openUniversalAccessPref:";
}  // namespace

int LinuxApplication::main(int, char**) {
  if (!launch()) {
    NSLog("%s", {error_});
    return 1;
  }
  runLoop_.run();
  return 0;
}

bool LinuxApplication::launch() {
  if (!gtk_init_check(nullptr, nullptr)) {
    error_ = "GTK cannot open the display";
    return false;
  }
  GtkSettingsWidgets widgets([this](const UserInterfaceObject& control, Ref<Object> value) { use(control, value); });
  if (!loader_.launch(widgets)) {
    error_ = loader_.error();
    return false;
  }
  return true;
}

void LinuxApplication::reopen() {
  later([this] { loader_.reopen(); });
}

GtkSettingsWindow* LinuxApplication::window(std::string_view name) const {
  return dynamic_cast<GtkSettingsWindow*>(loader_.object(name));
}

GtkMessageField* LinuxApplication::textField(std::string_view name) const {
  return dynamic_cast<GtkMessageField*>(loader_.object(name));
}

GtkSettingsControl* LinuxApplication::control(std::string_view name) const {
  return dynamic_cast<GtkSettingsControl*>(loader_.object(name));
}

void LinuxApplication::use(const UserInterfaceObject& control, Ref<Object> value) {
  later([this, name = control.name, value = std::move(value)] { loader_.useControl(name, value.get()); });
  if (control.action != kOpenUniversalAccessAction || openAccessibilitySettings()) return;
  if (GtkSettingsWindow* settings = window(control.window)) settings->tellUser(translated(kOpenAccessibilitySettingsAdvice));
}

void LinuxApplication::later(std::function<void()> work) {
  // The weak pointer expires with self_, which the application owns, so `work` and the `this`
  // inside it are not used afterwards.
  runLoop_.perform([self = std::weak_ptr<LinuxApplication*>(self_), work = std::move(work)] {
    if (self.lock()) work();
  });
}

}  // namespace platform::lnx
