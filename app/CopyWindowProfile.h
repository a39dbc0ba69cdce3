#pragma once
// What the watcher knows of one file manager's copy progress: which application it is, how
// its copy window is recognised, where the progress and the status text are, how the
// progress is scaled, how a finished copy is told from one that stopped, and whether its
// toolkit's events are enough or it must be looked at while a copy runs.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

enum class CopyWindowGuard {
  None,
  // A direct child with subrole "AXCloseButton" whose "AXEnabled" is false.
  CloseButtonDisabled,
};

enum class CopyWindowLayout {
  // A direct child "AXScrollArea" whose second direct "AXStaticText" is the status; its
  // "AXProgressIndicator" is looked for from the status's window at the first post.
  ScrollAreaStatusLine,
  // Each "AXProgressIndicator" below the window is a job; its status is the first
  // "AXStaticText" after it in document order (or one before it, `statusTextsBeforeBar`).
  ProgressBarsAndTextAfter,
  // No copy window: a region of the main window's header bar (`indicatorTitle`) is shown
  // while operations run; their progress bars, each with its text after as above, are in
  // the popover (`popoverTitle`) of the region's button only while the user has it open.
  OperationsPopover,
};

enum class ProgressScale {
  UnitInterval,  // the value is already 0 to 1
  MinMax,        // scaled by the bar's "AXMinValue" and "AXMaxValue"
};

enum class CopyEnding {
  // The window's going is the copy's end (a stop only when the file manager went with it).
  WindowGoes,
  // The last status read tells: one of `stoppedStatusTexts` is a stop.
  LastStatus,
  // The last progress read tells: short of the end by more than its steps is a stop.
  LastProgress,
  // Each operation's end shows a toast (`toastTitle`) whose text is its last status: one of
  // `stoppedStatusTexts` is a stop.
  Toast,
  // As the last progress, and the job's button that was enabled when it was found (its Stop
  // or Cancel), read at every change: disabled is a stop.
  StopButtonDisabled,
};

// The texts a profile says in the file manager's own untranslated words (its catalogues'
// msgids), from which the lists that are matched are made.
struct CopyWindowProfileTexts {
  std::vector<std::string> titles;
  // Each title is looked for in each of these in place of its "%s" ("%d%% %s": after a percentage).
  std::vector<std::string> titleFormats = {"%s"};
  std::vector<std::string> stoppedStatusTexts;
  std::vector<std::string> errorTexts;
};

struct CopyWindowProfile {
  // Where it is listed and tried among the others, lowest first.
  int order = 0;
  // The application identifier a notification's click brings to the front.
  std::string identifier;
  // The application, by identifier, tried in order.
  std::vector<std::string> applicationIdentifiers;
  // The file whose icon stands for the file manager in notifications.
  std::string iconPath;

  // Recognition: the title equals the setting "CopyWindowTitle", or is one of `titles`
  // (which may hold placeholders, app/CopyWindowTitles.h).
  bool titleFromSetting = false;
  std::vector<std::string> titles;
  // The copy window shows other titles before its copy names it: a window under another
  // title is looked at again for a while, as one not titled yet.
  bool namedLater = false;
  // The window's "AXRole", when it must be one (empty: any).
  std::string role;
  CopyWindowGuard guard = CopyWindowGuard::None;

  CopyWindowLayout layout = CopyWindowLayout::ProgressBarsAndTextAfter;
  // Where a status text holds its text: "AXValue", or "AXTitle" for a toolkit whose labels
  // are only named.
  std::string statusAttribute = "AXValue";
  // ProgressBarsAndTextAfter: the status is instead the text so many before its bar, counted
  // back from the bar (0: the first text after it).
  std::size_t statusTextsBeforeBar = 0;
  // ProgressBarsAndTextAfter: a job's first text before its bar is its heading, read (in
  // `statusAttribute`) once, at its first progress.
  bool readsHeading = false;
  ProgressScale scale = ProgressScale::MinMax;
  CopyEnding ending = CopyEnding::WindowGoes;
  // Texts, or patterns with placeholders as in `titles`.
  std::vector<std::string> stoppedStatusTexts;
  // OperationsPopover: the titles of the indicator region, its popover and a toast, and where
  // toasts appear: the element reached from the window by these child indices.
  std::string indicatorTitle;
  std::string popoverTitle;
  std::string toastTitle;
  std::vector<std::size_t> toastAreaPath;
  // A dialog the file manager shows while copies run whose first text is one of these (texts,
  // or patterns as in `titles`) tells of an error: the copies running then have failed,
  // unless they are seen to go on afterwards.
  std::vector<std::string> errorTexts;
  // It may refuse a copy before it shows any, in a message inside its main window (a window
  // nested there) whose first text is one of `errorTexts`.
  bool inlineErrors = false;
  // The gettext domains of the file manager's catalogues, tried in order, and its texts as it
  // writes them; `titles`, `stoppedStatusTexts` and `errorTexts` hold them and their
  // translations into each of `languages`.
  std::vector<std::string> domains;
  CopyWindowProfileTexts untranslated;
  std::vector<std::string> languages;
  // A copy is finished once its bar is full: the window may be kept open after the end.
  bool finishedAtFullBar = false;
  // The top-level windows are the application's children, not its "AXWindows".
  bool windowsAreChildren = false;
  // Its toolkit does not tell of every change: a running copy is looked at once a second.
  bool polled = false;
};

// How often a running copy of a file manager that does not tell of every change is looked at.
inline constexpr double kCopyPollSeconds = 1.0;

// Every profile, in the order they are tried: the simulated file manager's, then those loaded.
const std::vector<CopyWindowProfile>& copyWindowProfiles();
// The profile of the simulated file manager: today's copy window.
const CopyWindowProfile& finderProfile();
// Whether `identifier` names an application of some profile.
bool isCopyWindowProfileApplication(const std::string& identifier);

// Loads the profile files ("*.json") of `folders`, a later folder's file replacing an earlier
// one's of the same name (the user's own replacing the installed one); they are tried after
// the simulated file manager's, by their `order`. A file refused is logged, with its line.
void loadCopyWindowProfiles(const std::vector<std::string>& folders);
// What was wrong with each file refused at the last load: "FILE:LINE: what is wrong".
const std::vector<std::string>& copyWindowProfileProblems();
// Adds to `profile`'s texts their translations into the languages process `pid` speaks.
void learnLanguagesOf(const CopyWindowProfile& profile, pid_t pid);
