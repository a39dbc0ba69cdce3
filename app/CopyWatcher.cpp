#include "app/CopyWatcher.h"

#include <algorithm>

#include "app/Globals.h"
#include "platform/Service.h"
#include "platform/Workspace.h"

using namespace platform;

namespace {

std::unique_ptr<CopyWatcher>& instance() {
  static std::unique_ptr<CopyWatcher> watcher;
  return watcher;
}

// What it holds belongs to the backend that made it.
const BackendLifetime::Reset watcherReset([] { instance().reset(); });

}  // namespace

CopyWatcher& copyWatcher() {
  if (!instance()) instance() = std::make_unique<CopyWatcher>();
  return *instance();
}

void CopyWatcher::watchRunning() {
  std::vector<std::unique_ptr<FileManagerWatch>> watches;
  for (const CopyWindowProfile& profile : copyWindowProfiles())
    for (const std::string& identifier : profile.applicationIdentifiers)
      for (const RunningApplication& running :
           runningApplicationsWithBundleIdentifier(String::create(identifier).get())) {
        pid_t process = running.processIdentifier;
        auto watched = std::find_if(watches_.begin(), watches_.end(), [&](auto& each) { return each && each->pid() == process; });
        if (watched != watches_.end()) {
          watches.push_back(std::move(*watched));
          continue;
        }
        if (std::any_of(watches.begin(), watches.end(), [&](auto& each) { return each->pid() == process; })) continue;
        auto watch = std::make_unique<FileManagerWatch>(profile, process);
        if (watch->start()) watches.push_back(std::move(watch));
      }
  // A watch of a process no longer listed stays until its end is told.
  for (auto& left : watches_)
    if (left) watches.push_back(std::move(left));
  watches_ = std::move(watches);
  publish();
}

void CopyWatcher::stopAll() {
  watches_.clear();
  suspended_.clear();
  publish();
}

void CopyWatcher::ended(pid_t process) {
  auto watch = std::find_if(watches_.begin(), watches_.end(), [&](auto& each) { return each->pid() == process; });
  if (watch == watches_.end()) return;
  (*watch)->endedWithItsProcess();
  watches_.erase(watch);
  publish();
}

void CopyWatcher::launched(const std::string& identifier) {
  for (auto watch = watches_.begin(); watch != watches_.end();) {
    const std::vector<std::string>& identifiers = (*watch)->profile().applicationIdentifiers;
    bool restarts = std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
    bool runs = (*watch)->stillRuns();
    if (runs && !restarts) {
      ++watch;
      continue;
    }
    if (!runs) (*watch)->endedWithItsProcess();
    watch = watches_.erase(watch);
  }
  watchRunning();
}

void CopyWatcher::suspend() {
  for (auto& watch : watches_) {
    watch->suspend();
    suspended_.push_back(std::move(watch));
  }
  watches_.clear();
  publish();
}

void CopyWatcher::resume() {
  std::vector<std::unique_ptr<FileManagerWatch>> suspended = std::move(suspended_);
  for (auto& watch : suspended) watch->tellWhatEndedUnseen();
  suspended.clear();
  watchRunning();
}

FileManagerWatch* CopyWatcher::withObserver(const Observer* owner) {
  if (!owner) return nullptr;
  auto watch = std::find_if(watches_.begin(), watches_.end(), [&](auto& each) { return each && each->observer() == owner; });
  return watch == watches_.end() ? nullptr : watch->get();
}

void CopyWatcher::publish() {
  const FileManagerWatch* first = watches_.empty() ? nullptr : watches_.front().get();
  observer = first ? Ref<Observer>::retain(first->observer()) : nullptr;
  appElement = first ? Ref<Element>::retain(first->application()) : nullptr;
  pid = first ? first->pid() : -1;
}
