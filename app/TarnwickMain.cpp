#include "app/TarnwickMain.h"

#include <memory>

#include "app/TarnwickAppDelegate.h"
#include "platform/Application.h"

int TarnwickMain(int argc, char** argv) {
  platform::registerDelegateClass("TarnwickAppDelegate", [] {
    // The class initialisation runs before each delegate is made, so every launch registers
    // the defaults into the settings store installed for it.
    TarnwickAppDelegate::initialize();
    return std::make_unique<TarnwickAppDelegate>();
  });
  return platform::NSApplicationMain(argc, argv);
}
