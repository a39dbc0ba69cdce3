#pragma once
// An interface's properties as org.freedesktop.DBus.Properties.GetAll answers them, "(a{sv})".
// Qt 5's accessibility bridge dies on GetAll (it reads a second argument that GetAll does not
// have), so an application whose toolkit is Qt is asked one property at a time, every request
// in flight together, and the answer is put together from theirs.

#include <string>
#include <vector>

#include "platform/linux/AtspiBatch.h"

namespace platform::lnx {

struct PropertyRead {
  const char* interface;
  // What a single Get asks for where GetAll cannot be sent.
  std::vector<const char*> names;
};

extern const PropertyRead kAccessibleProperties;
extern const PropertyRead kValueProperties;

// `answer` has the first failure only when no property could be read.
void addAllProperties(AtspiBatch& batch, const std::string& busName, const std::string& path, const PropertyRead& read,
                      bool oneAtATime, int timeoutMs, AtspiBatch::Answer answer);

// What an application's toolkit leaves out.
struct ToolkitTraits {
  // Qt 5's bridge dies on Properties.GetAll.
  bool answersGetAll = true;
  // Qt tells of no window title change, nor of the windows it opens and closes.
  bool announcesTitles = true;
  bool announcesWindows = true;
  // GTK 4's progress bars tell of no value change.
  bool announcesValues = true;
  // GTK 4 tells of no child it gives most of its widgets (a toast in its overlay).
  bool announcesChildren = true;
};

// From the application's toolkit name ("GTK", "Qt") and version ("4.8.3"), either null.
ToolkitTraits toolkitTraits(const char* name, const char* version);

}  // namespace platform::lnx
