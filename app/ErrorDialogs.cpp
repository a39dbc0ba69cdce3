#include "app/ErrorDialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "app/CopyWindowParts.h"
#include "app/CopyWindowTitles.h"
#include "app/FileManagerWatch.h"
#include "platform/AXNames.h"

using namespace platform;

namespace {

// A dialog's first two texts: what went wrong, and why.
constexpr std::size_t kTextsRead = 2;

std::vector<std::string> textsOf(const CopyWindowProfile& profile, Element* dialog) {
  std::vector<std::string> texts;
  visitDescendantsInDocumentOrder(dialog, kDescendantSearchSeconds, [&](Element* element, const String* role) {
    if (!role || role->text() != kAXStaticTextRole) return true;
    Ref<Object> value = copyValueOfExistingAttribute(str(profile.statusAttribute), element);
    if (const String* text = as<String>(value.get()); text && text->length() > 0) texts.push_back(text->text());
    return texts.size() < kTextsRead;
  });
  return texts;
}

// "What went wrong.\nWhy.": the reason up to its first blank line, where a question follows.
std::string failureOf(const std::vector<std::string>& texts) {
  std::string failure = texts.front();
  if (texts.size() > 1) failure.append(1, '\n').append(texts[1], 0, texts[1].find("\n\n"));
  return failure;
}

bool copiesRun(FileManagerWatch& watch) {
  if (operationRunsUnended(watch)) return true;
  for (CopyWindow* copy : watch.watched())
    for (const CopyJob& job : copy->jobs)
      if (!job.ended) return true;
  return false;
}

bool hasText(Element* element, const char* attribute, const char* text) {
  Ref<Object> value = copyValueOfExistingAttribute(str(attribute), element);
  const String* string = as<String>(value.get());
  return string && string->text() == text;
}

// The messages at `subject` inside a window: windows of their own there (Qt's message
// widgets), the subject or its children.
std::vector<Ref<Element>> messagesAt(Element* subject) {
  if (hasText(subject, kAXRoleAttribute, kAXWindowRole)) return {Ref<Element>::retain(subject)};
  std::vector<Ref<Element>> messages;
  if (Ref<Array> windows = copyElementsInChildren(subject, str(kAXRoleAttribute), str(kAXWindowRole)))
    for (const Ref<Object>& window : windows->items())
      if (auto* element = as<Element>(window.get())) messages.push_back(Ref<Element>::retain(element));
  return messages;
}

// The copies running have failed; with none, the copy was not shown yet, or was refused
// before it showed anything of its own.
void tellFailure(FileManagerWatch& watch, const std::string& failure) {
  if (!copiesRun(watch)) return watch.holdFailure(failure);
  Operations& operations = watch.operations();
  if (operationRunsUnended(watch)) operations.failure = failure;
  for (CopyWindow* copy : watch.watched())
    for (CopyJob& job : copy->jobs) {
      if (job.ended) continue;
      // Read afresh: its changes may not all have been told yet (a machine under load), and a
      // bar that moved since would seem to go on after the error.
      readJob(watch.profile(), copy->window.get(), job);
      markFailed(job, failure);
    }
}

// The failure `element` tells in its texts, or empty when it tells of none.
std::string failureIn(const CopyWindowProfile& profile, Element* element, bool* textsRead) {
  std::vector<std::string> texts = textsOf(profile, element);
  *textsRead = !texts.empty();
  if (texts.empty() || !isErrorText(profile, String::create(texts.front()).get())) return {};
  return failureOf(texts);
}

}  // namespace

DialogLook lookAtErrorDialog(FileManagerWatch& watch, Element* window) {
  const CopyWindowProfile& profile = watch.profile();
  if (profile.errorTexts.empty() || !hasText(window, kAXSubroleAttribute, kAXDialogSubrole)) return DialogLook::Other;
  bool textsRead = false;
  std::string failure = failureIn(profile, window, &textsRead);
  if (!textsRead) return DialogLook::NotYet;
  if (failure.empty()) return DialogLook::Other;
  tellFailure(watch, failure);
  return DialogLook::Error;
}

void watchInlineErrors(FileManagerWatch& watch, Element* window) {
  InlineErrors& errors = watch.inlineErrors();
  auto same = [&](const MessageWindow& each) { return each.window.get() == window; };
  if (!watch.profile().inlineErrors || std::any_of(errors.windows.begin(), errors.windows.end(), same) ||
      !hasText(window, kAXSubroleAttribute, kAXStandardWindowSubrole))
    return;
  // Main windows are few: those that went are let go as another comes.
  std::erase_if(errors.windows, [](const MessageWindow& each) {
    Ref<Object> role;
    return AXUIElementCopyAttributeValue(each.window.get(), str(kAXRoleAttribute), role.InitializeInto()) ==
           kAXErrorInvalidUIElement;
  });
  AXError error = kAXErrorSuccess;
  Subscription layout =
      Subscription::make(watch.observer(), window, kAXLayoutChangedNotification, kInlineErrorsRefcon, &error);
  if (layout) errors.windows.push_back({Ref<Element>::retain(window), std::move(layout)});
}

void inlineErrorsChanged(FileManagerWatch& watch, Element* subject) {
  InlineErrors& errors = watch.inlineErrors();
  // The window itself changed: nothing in it is read, a walk of it all is slow.
  if (std::any_of(errors.windows.begin(), errors.windows.end(),
                  [&](const MessageWindow& each) { return each.window.get() == subject; }))
    return;
  for (Ref<Element>& message : messagesAt(subject)) {
    // Qt tells neither the size it gives a message nor its hiding: each is told once.
    if (message.get() == errors.told.get()) continue;
    bool textsRead = false;
    std::string failure = failureIn(watch.profile(), message.get(), &textsRead);
    if (failure.empty()) continue;
    errors.told = std::move(message);
    return tellFailure(watch, failure);
  }
}
