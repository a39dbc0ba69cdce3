/*
 * Holds one watch per file manager process and moves it from the map to the suspended list when
 * access goes. Changes to the map end in publish, directly or through watchRunning, so that the
 * globals name a watch still in it. Ends are told before a watch is dropped, since the watch holds
 * what was seen of its copies.
 */
#include "app/CopyWatcher.h"

#include <algorithm>

#include "app/Globals.h"
#include "platform/Service.h"
#include "platform/Workspace.h"

using namespace platform;

namespace {

// Made on first use and dropped by the reset below; the next copyWatcher() call then makes a new
// one.
std::unique_ptr<CopyWatcher>& instance() {
  static std::unique_ptr<CopyWatcher> watcher;
  return watcher;
}

// What it holds belongs to the backend that made it.
const BackendLifetime::Reset watcherReset([] { instance().reset(); });

}  // namespace

std::vector<const CopyWindowProfile*> CopyWatcher::watchedProfiles() const {
  std::vector<const CopyWindowProfile*> profiles;
  for (const auto& [pid, watch] : watches_)
    if (std::find(profiles.begin(), profiles.end(), &watch->profile()) == profiles.end())
      profiles.push_back(&watch->profile());
  return profiles;
}

CopyWatcher& copyWatcher() {
  if (!instance()) instance() = std::make_unique<CopyWatcher>();
  return *instance();
}

void CopyWatcher::watchRunning() {
  // A watch of a process no longer listed stays until its end is told.
  for (const CopyWindowProfile& profile : copyWindowProfiles())
    for (const std::string& identifier : profile.applicationIdentifiers)
      for (const RunningApplication& running :
           runningApplicationsWithBundleIdentifier(String::create(identifier).get())) {
        if (watches_.count(running.processIdentifier)) continue;
        learnLanguagesOf(profile, running.processIdentifier);
        auto watch = std::make_unique<FileManagerWatch>(profile, running.processIdentifier);
        // A watch that fails to start is not kept, so the next call tries that process again.
        if (watch->start()) watches_.emplace(running.processIdentifier, std::move(watch));
      }
  publish();
}

void CopyWatcher::stopAll() {
  watches_.clear();
  suspended_.clear();
  publish();
}

void CopyWatcher::ended(pid_t process) {
  auto watch = watches_.find(process);
  if (watch == watches_.end()) return;
  watch->second->endedWithItsProcess();
  watches_.erase(watch);
  publish();
}

void CopyWatcher::launched(const std::string& identifier) {
  // A live process of the launched application loses its watch with nothing told and is watched
  // afresh by watchRunning; a live process of another application keeps its watch.
  std::erase_if(watches_, [&](auto& entry) {
    FileManagerWatch& watch = *entry.second;
    const std::vector<std::string>& identifiers = watch.profile().applicationIdentifiers;
    bool restarts = std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
    bool runs = watch.stillRuns();
    if (!runs) watch.endedWithItsProcess();
    return restarts || !runs;
  });
  watchRunning();
}

void CopyWatcher::suspend() {
  for (auto& [process, watch] : watches_) {
    watch->suspend();
    suspended_.push_back(std::move(watch));
  }
  // The map now holds only null pointers, which publish would dereference, so it is emptied first.
  watches_.clear();
  publish();
}

void CopyWatcher::resume() {
  // Taken out first, so suspended_ is empty while ends are told. The old watches are destroyed
  // before new ones start on the same processes.
  std::vector<std::unique_ptr<FileManagerWatch>> suspended = std::move(suspended_);
  for (auto& watch : suspended) watch->tellWhatEndedUnseen();
  suspended.clear();
  watchRunning();
}

FileManagerWatch* CopyWatcher::withObserver(const Observer* owner) {
  if (!owner) return nullptr;
  auto watch =
      std::find_if(watches_.begin(), watches_.end(), [&](auto& entry) { return entry.second->observer() == owner; });
  return watch == watches_.end() ? nullptr : watch->second.get();
}

void CopyWatcher::publish() {
  // Profiles are kept in the order they are tried.
  auto rank = [](const FileManagerWatch& watch) { return &watch.profile() - copyWindowProfiles().data(); };
  const FileManagerWatch* first = nullptr;
  // Ties go to the lowest process id, the map's order: if 300, 410 and 520 rank 1, 0 and 0, the
  // watch of 410 is published.
  for (const auto& [process, watch] : watches_)
    if (!first || rank(*watch) < rank(*first)) first = watch.get();
  observer = first ? Ref<Observer>::retain(first->observer()) : nullptr;
  appElement = first ? Ref<Element>::retain(first->application()) : nullptr;
  pid = first ? first->pid() : -1;
}
