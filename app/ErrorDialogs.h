#pragma once
// A dialog a file manager shows that tells of a copy's error (a source that went, a
// destination full): every copy running then is taken to have failed, in the dialog's
// words, until it is seen to go on; with none running, the copy found next takes the failure,
// or, with none found a few seconds later, the copy was refused before it showed anything. Which copy the error is of the dialog seldom
// says; the one that failed is the one that moves no more.

#include "platform/Accessibility.h"

class FileManagerWatch;

enum class DialogLook {
  Error,   // it tells of an error: the running copies are marked
  NotYet,  // a dialog whose texts are not there yet
  Other,
};

DialogLook lookAtErrorDialog(FileManagerWatch& watch, platform::Element* window);
