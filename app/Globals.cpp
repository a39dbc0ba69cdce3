#include "app/Globals.h"

using namespace platform;

namespace {

Ref<String> startingCopyWindowTitle() { return Ref<String>::retain(str("Copy")); }

}  // namespace

Ref<Observer> observer;
Ref<Element> appElement;
pid_t pid = -1;
Ref<Dictionary> showMessageDateDic;
Ref<String> copyWindowTitle = startingCopyWindowTitle();
TarnwickAppDelegate* gTarnwickAppDelegate = nullptr;

namespace {

// The observer and the element belong to the backend that made them, the rest to the launch
// that ran on it: the next backend starts from the values the process started with.
const BackendLifetime::Reset globalsReset([] {
  observer.reset();
  appElement.reset();
  pid = -1;
  showMessageDateDic.reset();
  copyWindowTitle = startingCopyWindowTitle();
  gTarnwickAppDelegate = nullptr;
});

}  // namespace
