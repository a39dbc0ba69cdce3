#pragma once
// A dialog a file manager shows that tells of a copy's error (a source that went, a
// destination full): every copy running then is taken to have failed, in the dialog's
// words, until it is seen to go on; with none running, the copy found next takes the failure,
// or, with none found a few seconds later, the copy was refused before it showed anything. Which copy the error is of the dialog seldom
// says; the one that failed is the one that moves no more. A file manager that refuses a copy
// in a message inside its window (CopyWindowProfile::inlineErrors) is told the same way.

#include <vector>

#include "app/Subscription.h"
#include "platform/Accessibility.h"

class FileManagerWatch;

enum class DialogLook {
  Error,   // it tells of an error: the running copies are marked
  NotYet,  // a dialog whose texts are not there yet
  Other,
};

DialogLook lookAtErrorDialog(FileManagerWatch& watch, platform::Element* window);

// A window whose messages are read, and the subscription to its structure.
struct MessageWindow {
  platform::Ref<platform::Element> window;
  Subscription layout;
};

// The windows whose messages are read, and the message told last.
struct InlineErrors {
  std::vector<MessageWindow> windows;
  platform::Ref<platform::Element> told;
};

// Reads the messages `window` shows from now on, if it is a main window of such a file manager.
void watchInlineErrors(FileManagerWatch& watch, platform::Element* window);
// The structure of such a window changed below `subject`: a message may have been shown.
void inlineErrorsChanged(FileManagerWatch& watch, platform::Element* subject);

// Reference value of the subscriptions to such a window's structure.
inline void* const kInlineErrorsRefcon = reinterpret_cast<void*>(3);
