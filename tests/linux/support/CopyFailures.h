#pragma once
// How a real file manager's copy fails in the failure tests, and what its user does about
// it: a destination too small for the copy, the error the file manager shows (a dialog of
// its own, or dolphin's message in its main window) answered with one of its buttons, and
// dolphin's copy window kept open after the end.

#include <set>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "tests/linux/support/FileManagers.h"

namespace tarnwick::testing {

// A filesystem of its own mounted over a folder (tmpfs, which needs root), as small as
// asked; unmounted when it goes.
class SmallFilesystem {
 public:
  SmallFilesystem(const std::string& folder, int mebibytes);
  ~SmallFilesystem();
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool mounted() const { return problem_.empty(); }
  // Why it is not mounted.
  const std::string& problem() const { return problem_; }

 private:
  std::string folder_, problem_;
};

// The errors a file manager shows from some moment on: its top-level dialogs, and the
// messages its windows show inline (dolphin's), told apart from those already shown then
// (dolphin warns its root user in such a message from the start).
class CopyErrors {
 public:
  explicit CopyErrors(const RunningFileManager& fileManager);

  // The first error shown since, null while there is none.
  platform::Ref<platform::Element> shown() const;

 private:
  std::vector<platform::Ref<platform::Element>> candidates() const;

  const RunningFileManager& fileManager_;
  std::set<std::string> before_;
};

// Its primary text: the first text it shows (thunar: "Error splicing file.").
std::string primaryText(platform::Element* error);
// Presses the first of `answers` ("Cancel", "Skip") the error offers, through the button's
// accessibility action as a click would; false when it offers none of them.
bool answer(platform::Element* error, const std::vector<std::string>& answers);

// Ticks dolphin's "Keep this window open after transfer is complete" in its copy window.
bool keepWindowOpen(platform::Element* copyWindow);

}  // namespace tarnwick::testing
