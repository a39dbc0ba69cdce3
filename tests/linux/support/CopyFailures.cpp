#include "tests/linux/support/CopyFailures.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/AXNames.h"
#include "platform/base/AXValue.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;

namespace tarnwick::testing {

namespace {

// dolphin's inline message lies six levels below its main window; no deeper walk is made,
// since reading all of dolphin's main window is slow and has made it end.
constexpr int kMessageDepth = 7;

std::string roleOf(Element* element) { return textOf(element, kAXRoleAttribute); }

// Every element down to `depth` levels below `root` for which `match` holds, in document order.
void collect(Element* root, int depth, const std::function<bool(Element*)>& match, std::vector<Ref<Element>>& found) {
  if (depth == 0) return;
  for (const Ref<Element>& child : childrenOf(root)) {
    if (match(child.get())) found.push_back(child);
    collect(child.get(), depth - 1, match, found);
  }
}

bool isShown(Element* element) {
  CGSize size{0, 0};
  Ref<Object> value = attribute(element, kAXSizeAttribute);
  return value && AXValueGetValue(value.get(), &size) && size.width > 0 && size.height > 0;
}

// A window inside a window that shows a text and a button: Qt's message widgets (KIO's
// "There is not enough space…" in dolphin's view); dock panels hold only groups. A message
// closed, or in a tab not shown, stays with no size.
bool isInlineMessage(Element* element) {
  if (roleOf(element) != kAXWindowRole || !isShown(element)) return false;
  bool text = false, button = false;
  for (const Ref<Element>& child : childrenOf(element)) {
    text = text || (roleOf(child.get()) == kAXStaticTextRole && !textOf(child.get(), kAXTitleAttribute).empty());
    button = button || roleOf(child.get()) == kAXButtonRole;
  }
  return text && button;
}

// GTK 4 names a button by its mnemonic and its label together ("_Cancel Cancel").
bool isButtonTitled(Element* element, const std::string& title) {
  if (roleOf(element) != kAXButtonRole) return false;
  const std::string name = textOf(element, kAXTitleAttribute);
  return name == title || (name.size() > title.size() && name.compare(name.size() - title.size() - 1, std::string::npos,
                                                                      " " + title) == 0);
}

}  // namespace

SmallFilesystem::SmallFilesystem(const std::string& folder, int mebibytes) : folder_(folder) {
  const std::string options = "size=" + std::to_string(mebibytes) + "m";
  if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    problem_ = "a tmpfs cannot be mounted on " + folder + ": " + std::strerror(errno);
}

SmallFilesystem::~SmallFilesystem() {
  // Detached, since the file manager may still look at it.
  if (mounted()) umount2(folder_.c_str(), MNT_DETACH);
}

CopyErrors::CopyErrors(const RunningFileManager& fileManager) : fileManager_(fileManager) {
  for (const Ref<Element>& error : candidates()) before_.insert(primaryText(error.get()));
}

std::vector<Ref<Element>> CopyErrors::candidates() const {
  std::vector<Ref<Element>> found;
  for (const Ref<Element>& top : childrenOf(fileManager_.application().get())) {
    if (textOf(top.get(), kAXSubroleAttribute) == kAXDialogSubrole)
      found.push_back(top);
    else
      collect(top.get(), kMessageDepth - 1, isInlineMessage, found);
  }
  return found;
}

Ref<Element> CopyErrors::shown() const {
  for (const Ref<Element>& error : candidates())
    if (!before_.count(primaryText(error.get()))) return error;
  return nullptr;
}

std::string primaryText(Element* error) {
  std::vector<Ref<Element>> texts;
  collect(
      error, kMessageDepth,
      [](Element* element) {
        return roleOf(element) == kAXStaticTextRole && !textOf(element, kAXTitleAttribute).empty();
      },
      texts);
  return texts.empty() ? std::string() : textOf(texts.front().get(), kAXTitleAttribute);
}

bool answer(Element* error, const std::vector<std::string>& answers) {
  for (const std::string& title : answers) {
    std::vector<Ref<Element>> buttons;
    collect(
        error, kMessageDepth, [&](Element* element) { return isButtonTitled(element, title); }, buttons);
    if (!buttons.empty()) return press(buttons.front().get());
  }
  return false;
}

bool keepWindowOpen(Element* copyWindow) {
  Ref<Element> box = findDescendant(copyWindow, "AXCheckBox", "Keep this window open after transfer is complete");
  // Qt's "Toggle" is the check box's press.
  return box && AXUIElementPerformAction(box.get(), str(kAXPressAction)) == kAXErrorSuccess;
}

}  // namespace tarnwick::testing
