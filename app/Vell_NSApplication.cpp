#include "app/Vell_NSApplication.h"

#include <cstdint>

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/LoginItems.h"
#include "platform/ProcessManager.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

constexpr std::uint32_t kResolveQuietly = kLSSharedFileListNoUserInteraction | kLSSharedFileListDoNotMountVolumes;

// The list's entries in list order, borrowed until the end of the current event's handling
// so that an entry taken from it can still be removed; null when there is no snapshot.
Array* snapshotOf(SharedFileList* list) {
  std::uint32_t seed = 0;
  return autorelease(LSSharedFileListCopySnapshot(list, &seed));
}

// The first entry whose target resolves quietly to `bundleURL`; the entries after it are not
// resolved. Borrowed from the snapshot; null when none matches.
SharedFileListItem* firstEntryFor(const Array* snapshot, const URL* bundleURL) {
  if (!snapshot) return nullptr;
  for (const Ref<Object>& object : snapshot->items()) {
    SharedFileListItem* item = as<SharedFileListItem>(object.get());
    Ref<URL> resolved;
    if (!item || LSSharedFileListItemResolve(item, kResolveQuietly, resolved.InitializeInto()) != noErr) continue;
    if (equal(resolved.get(), bundleURL)) return item;
  }
  return nullptr;
}

void addFirst(SharedFileList* list, const String* path, const URL* bundleURL) {
  String* displayName = displayNameAtPath(path);
  Ref<IconRef> icon;
  FSRef file;
  if (CFURLGetFSRef(bundleURL, &file) && GetIconRefFromFileInfo(&file, icon.InitializeInto()) != noErr) icon.reset();
  LSSharedFileListInsertItemURL(list, kLSSharedFileListItemBeforeFirst, displayName, icon.get(), bundleURL);
}

}  // namespace

void Vell_NSApplication::setLaunchAutomaticallyOnLogin(bool launch) {
  setLaunchAutomaticallyOnLogin_enabled(mainBundlePath(), launch);
}

void Vell_NSApplication::setLaunchAutomaticallyOnLogin_enabled(const String* path, bool enabled) {
  // The file system decides whether this is a directory URL; for a bundle it is.
  URL* bundleURL = fileURLWithPath(path);
  if (!bundleURL) return;
  Ref<SharedFileList> list = LSSharedFileListCreate(kLSSharedFileListSessionLoginItems);
  if (!list) return;
  SharedFileListItem* entry = firstEntryFor(snapshotOf(list.get()), bundleURL);
  if (enabled && !entry)
    addFirst(list.get(), path, bundleURL);
  else if (!enabled && entry)
    LSSharedFileListItemRemove(list.get(), entry);
}

bool Vell_NSApplication::isLaunchAutomaticallyOnLogin() {
  // Always a directory URL, whatever the path names on disk.
  Ref<URL> bundleURL = CFURLCreateWithFileSystemPath(mainBundlePath(), true);
  if (!bundleURL) return false;
  Ref<SharedFileList> list = LSSharedFileListCreate(kLSSharedFileListSessionLoginItems);
  return list && firstEntryFor(snapshotOf(list.get()), bundleURL.get());
}

void Vell_NSApplication::showDockIcon() {
  ProcessSerialNumber currentProcess{0, kCurrentProcess};
  TransformProcessType(&currentProcess, kProcessTransformToForegroundApplication);
}
