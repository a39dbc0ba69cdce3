#include "app/TarnwickMain.h"

#include <memory>
#include <mutex>

#include "app/TarnwickAppDelegate.h"
#include "platform/Application.h"

int TarnwickMain(int argc, char** argv) {
  platform::registerDelegateClass("TarnwickAppDelegate", [] {
    // The class initialisation runs once, before the first delegate exists.
    static std::once_flag initialized;
    std::call_once(initialized, TarnwickAppDelegate::initialize);
    return std::make_unique<TarnwickAppDelegate>();
  });
  return platform::NSApplicationMain(argc, argv);
}
