/*
 * Plays a file manager on the simulated desktop by turning window descriptions into tree text and
 * handing it over. The process identifier doubles as the running state: launch() sets it, quitting
 * or crashing clears it, and no window opens without it. Later changes find their element by
 * walking roles down from the window, so they rely on the structure built here.
 */
#include "platform/sim/SimFinder.h"

#include "platform/AXNames.h"
#include "platform/base/Format.h"
#include "platform/sim/TreeText.h"

namespace platform::sim {

pid_t SimFinder::launch() {
  // A second launch while running starts nothing and returns the current identifier.
  if (running()) return pid_;
  pid_ = desktop_.launch({kBundleIdentifier, "Finder", kBundlePath},
                         "AXApplication #finder AXTitle=\"Finder\"\n"
                         "++AXWindow AXTitle=\"Macintosh HD\" AXSubrole=\"AXStandardWindow\"\n"
                         "++++AXButton AXSubrole=\"AXCloseButton\" AXEnabled=true @AXPress=\"press\"\n");
  return pid_;
}

void SimFinder::end(QuitStyle style) {
  if (!running()) return;
  desktop_.quit(pid_, style);
  // Cleared only after the desktop has used it; from here running() is false, so a second quit
  // does nothing and launch() starts a new process.
  pid_ = -1;
}

void SimFinder::quit() { end(QuitStyle::Destroying); }

void SimFinder::crash() { end(QuitStyle::Silent); }

pid_t SimFinder::relaunch() {
  quit();
  return launch();
}

Ref<Element> SimFinder::openWindow(std::string_view tree) {
  if (!running()) return nullptr;
  // "finder" is the id that launch() gives the application element with "#finder".
  Ref<Element> application = desktop_.element(pid_, "finder");
  return desktop_.addChildren(application.get(), tree);
}

namespace {

// The copy window's parts as tree text, each line after `indent`.
std::string windowTree(const std::string& title) {
  return "AXWindow AXTitle=" + quoteTreeText(title) + " AXSubrole=\"AXDialog\"\n";
}

std::string closeButtonTree(const CopyWindow& window, const std::string& indent) {
  return indent + "AXButton AXSubrole=\"AXCloseButton\" AXEnabled=" + (window.closeButtonEnabled ? "true" : "false") +
         " @AXPress=\"press\"\n";
}

std::string scrollAreaTree(const CopyWindow& window, const std::string& indent) {
  // Each "++" is one level of depth. With an indent of "++" the area is the window's child and its
  // parts start with "++++"; with none, they start with "++".
  const std::string inner = indent + "++";
  std::string tree = indent + "AXScrollArea\n";
  for (const std::string& line : window.statusLines)
    tree += inner + "AXStaticText AXValue=" + quoteTreeText(line) + "\n";
  tree += inner + "AXProgressIndicator AXMinValue=0 AXMaxValue=1 AXValue=";
  // 17 significant digits let any double survive the trip through text: 0.1 is written as
  // 0.10000000000000001 and reads back as the same value.
  tree += window.progress ? format("%.17g", {*window.progress}) : std::string("none");
  tree += "\n" + inner + "AXButton AXTitle=\"Stop\" @AXPress=\"press\"\n";
  return tree;
}

}  // namespace

Ref<Element> SimFinder::openCopyWindow(const CopyWindow& window) {
  // Without a delay the whole window goes in as one tree, so it is complete when it is added.
  if (window.lateBy <= 0)
    return openWindow(windowTree(window.title) + closeButtonTree(window, "++") + scrollAreaTree(window, "++"));
  Ref<Element> shell = openWindow(windowTree(""));
  if (!shell) return nullptr;
  // All three changes share one delay and are queued in the order they should appear: title, close
  // button, scroll area. The lambdas hold copies because `window` belongs to the caller and may be
  // gone when they run.
  desktop_.later(shell.get(), window.lateBy, [this, title = window.title](Element* built) { setTitle(built, title); });
  // The parts have no indent here, since they are added under the existing window and are the top
  // of their own tree.
  for (std::string part : {closeButtonTree(window, ""), scrollAreaTree(window, "")})
    desktop_.later(shell.get(), window.lateBy, [this, part](Element* built) { desktop_.addChildren(built, part); });
  return shell;
}

void SimFinder::setStatusLine(Element* window, std::size_t line, std::string text) {
  // When there is no such line, as in a late window whose scroll area is still to come, nothing
  // changes.
  if (Ref<Element> status = desktop_.descendant(window, {{kAXScrollAreaRole}, {kAXStaticTextRole, line}}))
    desktop_.setAttribute(status.get(), kAXValueAttribute, String::create(std::move(text)));
}

void SimFinder::setProgress(Element* window, double value) {
  if (Ref<Element> indicator = desktop_.descendant(window, {{kAXScrollAreaRole}, {kAXProgressIndicatorRole}}))
    desktop_.setAttribute(indicator.get(), kAXValueAttribute, Number::floating(value));
}

void SimFinder::setCloseButtonEnabled(Element* window, bool enabled) {
  // The role alone is enough: the close button comes before the scroll area, which holds the Stop
  // button.
  if (Ref<Element> button = desktop_.descendant(window, {{kAXButtonRole}}))
    desktop_.setAttribute(button.get(), kAXEnabledAttribute, Ref<Object>::retain(Number::boolean(enabled)));
}

void SimFinder::setTitle(Element* window, std::string title) {
  desktop_.setAttribute(window, kAXTitleAttribute, String::create(std::move(title)));
}

}  // namespace platform::sim
