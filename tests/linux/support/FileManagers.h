#pragma once
// The Linux file managers of the copy tests, each driven as its user's actions drive
// it: started on a folder, a copy begun the way its own commands begin one (over D-Bus, or
// through its menus by the accessibility service), its copy progress found where it shows
// it, and the copy stopped with its own Stop or Cancel button.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "tests/linux/support/ChildProcess.h"

namespace tarnwick::testing {

// A copy of `source` (a file or folder in `sourceFolder`) into the folder `destination`.
struct CopyRequest {
  std::string source, sourceFolder, destination;
};

// Handles the run loop until `done()` holds or `seconds` pass; whether it held.
using RunUntil = std::function<bool(const std::function<bool()>& done, double seconds)>;

struct FileManager;

// A file manager running on the headless desktop, its output kept in a log file.
class RunningFileManager {
 public:
  RunningFileManager(const FileManager& kind, const CopyRequest& copy, const std::string& logFile, RunUntil runUntil);
  pid_t pid() const { return process_->pid(); }
  platform::Ref<platform::Element> application() const;
  // Waits until it shows its windows and answers its commands.
  bool ready();
  // Begins the copy (by default the one it was started for) as the user's action does;
  // false when the file manager refused it.
  bool startCopy();
  bool startCopy(const CopyRequest& another);
  // The element that shows the copy's progress now, null while there is none.
  platform::Ref<platform::Element> copyProgress() const;
  // Opens what the user opens to see the progress (nautilus's operations popover).
  bool openProgress();
  // Presses the copy's Stop or Cancel button.
  bool cancel();
  // Quits it as its user does, and waits until it has ended; whether it did.
  bool quit();
  // What it printed and the titles of its top-level elements, for a failure's message.
  std::string log() const;

  const FileManager& kind;
  const CopyRequest copy;
  const RunUntil runUntil;

 private:
  std::string logFile_;
  std::unique_ptr<ChildProcess> process_;
};

struct FileManager {
  // Its executable, which is also its application's identifier.
  const char* name;
  // How its status text writes a size of so many mebibytes (a pattern: GLib may put a
  // no-break space before the unit); of a status that tells no size, what it tells instead.
  std::string (*sizeText)(int mebibytes);
  // Whether it shows the copy's progress without the user opening anything (nautilus: not).
  bool showsProgressUnopened;
  std::vector<std::string> (*command)(const CopyRequest& copy);
  // The D-Bus name its copy command is sent to (empty: none), by its process.
  std::string (*busName)(pid_t pid);
  bool (*startCopy)(RunningFileManager& running, const CopyRequest& copy);
  platform::Ref<platform::Element> (*copyProgress)(platform::Element* application);
  bool (*openProgress)(RunningFileManager& running);
  bool (*cancel)(RunningFileManager& running);
  // The option that makes a second start of it quit the running one ("-q"), or null: it
  // ends on SIGTERM, as at the session's end.
  const char* quitOption;
  // A Qt application, whose accessibility bridge must be asked for.
  bool usesQt = false;
  // A GTK 2 application, on the accessibility bus only with GTK's bridge modules loaded.
  bool usesGtk2 = false;
  // Why a copy of it that fails is not told as failed yet (null: it is), and why one too big
  // for its destination is not.
  const char* failuresUnfollowed = nullptr;
  const char* noSpaceUnfollowed = nullptr;
};

// thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt.
const std::vector<FileManager>& fileManagers();
const FileManager& fileManagerNamed(const std::string& name);
// A test case's name for it: its name, "pcmanfm-qt" as "pcmanfm_qt".
std::string testNameOf(const FileManager& fileManager);
inline void PrintTo(const FileManager& fileManager, std::ostream* out) { *out << fileManager.name; }

// The elements an attribute lists (children, windows), none when it lists none.
std::vector<platform::Ref<platform::Element>> elementsOf(platform::Element* element, const char* attributeName);
// The first element under `root` (depth first, `root` excluded) for which `match` holds.
platform::Ref<platform::Element> findElement(platform::Element* root,
                                             const std::function<bool(platform::Element*)>& match);
// Presses the element through its accessibility action (GTK's "click", Qt's "Press").
bool press(platform::Element* element);
// Whether nautilus's operations popover is open in `application`.
bool operationsPopoverOpen(platform::Element* application);
// Whether a toast of nautilus's shows in `application` (a copy's end shows one for some seconds).
bool toastShown(platform::Element* application);

// The element's children, in order.
std::vector<platform::Ref<platform::Element>> childrenOf(platform::Element* element);

}  // namespace tarnwick::testing
