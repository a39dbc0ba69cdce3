// The notification bridge: the registration, posting, click contexts and click actions.

#include "app/TarnwickAppDelegate.h"
#include "platform/ProcessManager.h"
#include "platform/Workspace.h"
#include "platform/base/Paths.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

// The temporary URL lives until the end of the full expression, so the borrowed pointer is valid
// throughout the call.
void openURL(const String* data) { workspaceOpenURL(URL::withString(data->text()).get()); }

// The viewer is rooted at the item's parent: "/tmp/a/b.txt" is selected in a viewer rooted at
// "/tmp/a".
void revealInFinder(const String* data) {
  workspaceSelectFile_inFileViewerRootedAtPath(data, String::create(deletingLastPathComponent(data->text())).get());
}

// The data is a bundle identifier. If several instances run, the first one listed is brought
// forward; if none does, nothing is launched, which is left to launchProcess.
void activateProcess(const String* data) {
  std::vector<RunningApplication> running = runningApplicationsWithBundleIdentifier(data);
  if (running.empty()) return;
  ProcessSerialNumber psn;
  // psn has no usable value unless the lookup succeeds, so the result is tested before it is
  // passed on.
  if (GetProcessForPID(running.front().processIdentifier, &psn) == noErr) SetFrontProcess(&psn);
}

void launchProcess(const String* data) { workspaceLaunchApplication(data); }

// Pairs the text stored under TYPE with the function that receives the text stored under DATA.
struct ClickAction {
  const char* type;
  void (*run)(const String* data);
};

// A new click action needs an entry here, and its type must be unique: the loop in
// growlNotificationWasClicked runs every entry that matches.
constexpr ClickAction kClickActions[] = {
    {kClickOpenURL, openURL},
    {kClickRevealInFinder, revealInFinder},
    {kClickActivateProcess, activateProcess},
    {kClickLaunchProcess, launchProcess},
};

}  // namespace

Dictionary* TarnwickAppDelegate::registrationDictionaryForGrowl() {
  Ref<Array> all = Array::createMutable(4);
  for (const char* name : {kFileCopyCompleteNotification, kFileCopyProgressNotification, kFileCopyStoppedNotification,
                           kFileCopyFailedNotification})
    all->append(Ref<Object>::retain(str(name)));
  Ref<Dictionary> registration = Dictionary::create(3);
  registration->set("ApplicationName", Ref<Object>::retain(str("Tarnwick")));
  registration->set("AllNotifications", all);
  registration->set("DefaultNotifications", Array::create(all->items()));
  return autorelease(std::move(registration));
}

Dictionary* TarnwickAppDelegate::makeClickContext_data(const String* type, const String* data) {
  Ref<Dictionary> context = Dictionary::create(2);
  // The cast is needed only because the dictionary holds non-const objects; the string is retained
  // here, not changed.
  context->set(kClickContextTypeKey, Ref<Object>::retain(const_cast<String*>(type)));
  context->set(kClickContextDataKey, Ref<Object>::retain(const_cast<String*>(data)));
  return autorelease(std::move(context));
}

Dictionary* TarnwickAppDelegate::makeClickContext_dataString(const String* type, const String* data) {
  return makeClickContext_data(type, data);
}

void TarnwickAppDelegate::nortifyWithGrowlWithName_title_description_clickContext(
    const String* name, const String* title, const String* description, Object* clickContext, Transfer transfer) {
  post(GrowlNotification::retaining(title, description, name, iconData.get(), 0, false, clickContext,
                                    std::move(transfer)));
}

void TarnwickAppDelegate::post(GrowlNotification notification) {
  if (GrowlApplicationBridge::notify(notification))
    unshown_.postAgain();
  else
    keepUnlessProgress(std::move(notification));
}

Dictionary* TarnwickAppDelegate::activationContext(const std::string& identifier) {
  Ref<Dictionary>& context = activationContexts_[identifier];
  if (!context)
    context =
        Ref<Dictionary>::retain(makeClickContext_data(str(kClickActivateProcess), String::create(identifier).get()));
  return context.get();
}

void TarnwickAppDelegate::keepUnlessProgress(GrowlNotification notification) {
  const String* name = notification.notificationName.get();
  if (name && name->text() != kFileCopyProgressNotification) unshown_.keep(std::move(notification));
}

void TarnwickAppDelegate::growlNotificationWasNotShown(const GrowlNotification& notification) {
  keepUnlessProgress(notification);
}

void TarnwickAppDelegate::nortifyWithGrowlWithName_title_description(const String* name, const String* title,
                                                                     const String* description) {
  // With a null context, a click on the notification runs no action.
  nortifyWithGrowlWithName_title_description_clickContext(name, title, description, nullptr);
}

void TarnwickAppDelegate::nortifyWithGrowlWithName_description_clickContext(const String* name,
                                                                            const String* description,
                                                                            Object* clickContext) {
  nortifyWithGrowlWithName_title_description_clickContext(name, name, description, clickContext);
}

void TarnwickAppDelegate::nortifyWithGrowlWithName_description(const String* name, const String* description) {
  nortifyWithGrowlWithName_title_description_clickContext(name, name, description, nullptr);
}

void TarnwickAppDelegate::growlIsReady() { unshown_.postAgain(); }

// Undoes makeClickContext_data: TYPE "Reveal In Finder" with DATA "/tmp/a/b.txt" matches the
// second table entry and calls revealInFinder with that path.
void TarnwickAppDelegate::growlNotificationWasClicked(Object* clickContext) {
  // The context comes back as a plain object, so its type and those of both values are checked
  // before use.
  const Dictionary* context = as<Dictionary>(clickContext);
  if (!context) return;
  const String* type = as<String>(context->get(kClickContextTypeKey));
  const String* data = as<String>(context->get(kClickContextDataKey));
  // A context without text data has nothing to act on.
  if (!type || !data) return;
  // Compares the text, not the pointers, since the type string need not be the constant itself. An
  // unknown type matches no entry and falls through.
  for (const ClickAction& action : kClickActions)
    if (type->text() == action.type) action.run(data);
}
