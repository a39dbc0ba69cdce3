#pragma once
// The copies of every running file manager, watched at once: one FileManagerWatch for each
// process of each profile's applications, by process. The globals `observer`, `appElement`
// and `pid` name the watch of the first profile that has one (of its first process). Watches whose access went
// away are kept aside until it returns, so that the copies that ended meanwhile are told
// then. Main thread only.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FileManagerWatch.h"

class CopyWatcher {
 public:
  // Watches each running process of the profiles' applications that is not watched yet.
  void watchRunning();
  // Stops watching everything, telling nothing.
  void stopAll();
  // A process ended: its copies are told cut short and it is no longer watched.
  void ended(pid_t pid);
  // A file manager launched: the watches of processes that no longer run end, their copies
  // told cut short; those of its application start again, and every running one is watched.
  void launched(const std::string& identifier);
  // Access went away: the watches stop listening and are kept aside.
  void suspend();
  // Access came back: the copies kept aside that ended meanwhile are told, by what was last
  // seen of them; then everything running is watched afresh.
  void resume();

  FileManagerWatch* withObserver(const platform::Observer* observer);
  // The profiles of the processes watched now, each once.
  std::vector<const CopyWindowProfile*> watchedProfiles() const;
  bool watching() const { return !watches_.empty(); }

 private:
  void publish();

  std::map<pid_t, std::unique_ptr<FileManagerWatch>> watches_;
  std::vector<std::unique_ptr<FileManagerWatch>> suspended_;
};

CopyWatcher& copyWatcher();
