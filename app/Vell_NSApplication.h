#pragma once
// Operations the application adds to the platform's application object: keeping the
// running application's bundle in or out of the user's login items, telling whether it is
// there, and giving the application its Dock icon. They keep no state of their own: the
// login-items list is the only record and is read afresh, once, on every call. None reports
// an error; an entry counts as the bundle's only when it resolves without asking the user
// and without mounting a volume, and the first such entry in list order is the one used.

#include "platform/base/Values.h"

class Vell_NSApplication {
 public:
  Vell_NSApplication() = delete;

  // The running application's bundle in (YES) or out of (NO) the login items; nothing
  // changes when there is no bundle path.
  static void setLaunchAutomaticallyOnLogin(bool launch);
  // Enabling adds the bundle at `path` as the first login item, under its display name and
  // with its icon when it has one, unless an entry for it is there already; disabling
  // removes the first entry for it only. A null path changes nothing.
  static void setLaunchAutomaticallyOnLogin_enabled(const platform::String* path, bool enabled);
  // YES when an entry for the running application's bundle is among the login items; NO
  // without opening the list when there is no bundle path.
  static bool isLaunchAutomaticallyOnLogin();
  // Turns the running application into an ordinary foreground application with a Dock
  // icon; there is no way back while it runs.
  static void showDockIcon();
};
