#include "platform/LoginItems.h"

#include <deque>

namespace platform {

namespace {

LoginItemsService* service() { return installed<LoginItemsService>(); }

SharedFileListItem* position() {
  // Process-lived and never released, like the platform's own constants.
  static std::deque<SharedFileListItem> positions;
  return Object::immortal(&positions.emplace_back(0));
}

}  // namespace

String* const kLSSharedFileListSessionLoginItems = str("com.apple.LSSharedFileList.SessionLoginItems");
SharedFileListItem* const kLSSharedFileListItemBeforeFirst = position();
SharedFileListItem* const kLSSharedFileListItemLast = position();

Ref<SharedFileList> LSSharedFileListCreate(const String* listType) {
  return listType && service() ? service()->createList(*listType) : nullptr;
}

Ref<Array> LSSharedFileListCopySnapshot(SharedFileList* list, std::uint32_t* seed) {
  if (seed) *seed = 0;
  std::uint32_t ignored = 0;
  return list && service() ? service()->copySnapshot(*list, seed ? seed : &ignored) : nullptr;
}

OSStatus LSSharedFileListItemResolve(SharedFileListItem* item, std::uint32_t flags, URL** outURL) {
  if (outURL) *outURL = nullptr;
  if (!item) return paramErr;
  return service() ? service()->resolveItem(*item, flags, outURL) : fnfErr;
}

Ref<SharedFileListItem> LSSharedFileListInsertItemURL(SharedFileList* list, SharedFileListItem* insertAfter,
                                                      const String* displayName, IconRef* icon, const URL* url) {
  if (!list || !insertAfter || !url || !service()) return nullptr;
  return service()->insertItemURL(*list, *insertAfter, displayName, icon, *url);
}

OSStatus LSSharedFileListItemRemove(SharedFileList* list, SharedFileListItem* item) {
  if (!list || !item) return paramErr;
  return service() ? service()->removeItem(*list, *item) : fnfErr;
}

}  // namespace platform
