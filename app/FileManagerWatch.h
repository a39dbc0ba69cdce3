#pragma once
// One running process of a file manager, watched: its observer and application element, the
// windows that show its copies, the look once a second at a file manager whose toolkit does
// not tell of every change, and the operations region of one that shows no copy window.
// Dropping it ends every subscription and timer it holds. Main thread only.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/CopyWindowProfile.h"
#include "app/CopyWindows.h"
#include "app/ErrorDialogs.h"
#include "app/OperationsIndicator.h"
#include "app/Subscription.h"
#include "platform/Accessibility.h"

class FileManagerWatch {
 public:
  FileManagerWatch(const CopyWindowProfile& profile, pid_t pid);
  ~FileManagerWatch();
  FileManagerWatch(const FileManagerWatch&) = delete;
  FileManagerWatch& operator=(const FileManagerWatch&) = delete;

  // Observes the process and follows the copies it shows already; false, logged, when the
  // process cannot be observed.
  bool start();
  // A notification of its observer.
  void handle(platform::Element* element, const std::string& notification, void* refcon);
  // The process ended without telling of its windows: each copy it showed is told cut short.
  void endedWithItsProcess();
  // Whether the watched process still runs.
  bool stillRuns() const;
  // Access went away: nothing is listened to or looked at until the watch is dropped.
  void suspend();
  // Access came back: each copy whose window went meanwhile is told by what was last seen of
  // it; one that cannot be seen any more (the service was replaced) is told cut short,
  // unless it was last read at its end.
  void tellWhatEndedUnseen();

  const CopyWindowProfile& profile() const { return profile_; }
  pid_t pid() const { return pid_; }
  platform::Observer* observer() const { return observer_.get(); }
  platform::Element* application() const { return application_.get(); }

  // --- the windows that show copies ---
  // A new record for `window`; null when the window is followed already.
  CopyWindow* add(platform::Element* window);
  CopyWindow* find(const void* window);
  // The window and job whose status text is `status`; nulls when none.
  std::pair<CopyWindow*, CopyJob*> findJobWithStatus(const platform::Element* status);
  std::vector<CopyWindow*> watched();
  void forget(const void* window);
  // Hands the record to `look` half a second from now, if it is still followed then; false,
  // arming nothing, once its re-checks are used up.
  bool recheckLater(CopyWindow& copy, void (*look)(FileManagerWatch& watch, CopyWindow& copy));
  // Hands the record to `look` at the main loop's next turn, if it is still followed then.
  void lookSoon(CopyWindow& copy, void (*look)(FileManagerWatch& watch, CopyWindow& copy));
  // Logs the failed request the first time one fails for this window.
  void logFailure(CopyWindow& copy, const char* request, platform::AXError error);
  // Subscribes the observer; false, logged once for the window, when that fails.
  Subscription subscribe(CopyWindow& copy, platform::Element* element, const char* notification, void* refcon);

  // --- an error shown before its copy ---
  // Holds the failure a dialog told of while no copy ran: the copy found next, or a copy
  // window that goes before its copy is found, takes it; with none a few seconds later, it was
  // refused before it showed, and its failure is told.
  void holdFailure(const std::string& failure);
  // The failure held, now the copy's (empty: none).
  std::string takeHeldFailure();

  // --- the look once a second, while copies are watched ---
  void armPolling();
  void stopPolling();

  Operations& operations() { return operations_; }
  InlineErrors& inlineErrors() { return inlineErrors_; }

 private:
  void lookLater(CopyWindow& copy, double seconds, void (*look)(FileManagerWatch& watch, CopyWindow& copy));

  const CopyWindowProfile& profile_;
  const pid_t pid_;
  platform::Ref<platform::Observer> observer_;
  platform::Ref<platform::Element> application_;
  Subscription windowCreated_;
  // Each record holds its window, so no other window can have the same identity while it exists.
  std::unordered_map<const void*, CopyWindow> windows_;
  std::uint64_t pollTimer_ = 0;
  std::string heldFailure_;
  std::uint64_t heldFailureTimer_ = 0;
  Operations operations_;
  InlineErrors inlineErrors_;
};

// Reference values of the subscriptions; a status text's value changes carry its window.
inline void* const kWindowRefcon = reinterpret_cast<void*>(1);
inline void* const kStatusTextRefcon = reinterpret_cast<void*>(2);
