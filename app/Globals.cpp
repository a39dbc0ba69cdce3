#include "app/Globals.h"

using namespace platform;

Ref<Observer> observer;
Ref<Element> appElement;
pid_t pid = -1;
Ref<Dictionary> showMessageDateDic;
Ref<String> copyWindowTitle = Ref<String>::retain(str("Copy"));
TarnwickAppDelegate* gTarnwickAppDelegate = nullptr;
