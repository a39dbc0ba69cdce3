#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when
// its owner is done with it (a test, or one run of the scenario player), and on request also
// when the process is ended by a signal (Ctrl-C while watching in real time, a closed pipe).

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace temp_folder_detail {

// What a signal's handler removes: one folder at a time per process.
inline int gFolder = -1;
inline char gFolderPath[PATH_MAX];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Only calls that are safe in a signal handler: whatever the run left in the folder (the
// settings file, a new one being written, one set aside) goes, then the folder.
extern "C" inline void removeFolderAndExit(int signal) {
  alignas(dirent64) char entries[4096];
  for (ssize_t got; (got = getdents64(gFolder, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (unlinkat(gFolder, entry->d_name, 0) != 0) unlinkat(gFolder, entry->d_name, AT_REMOVEDIR);
    }
  }
  rmdir(gFolderPath);
  _exit(128 + signal);
}

// Runs while the signals wait, so that none falls between making a folder and registering it.
class SignalsHeld {
 public:
  explicit SignalsHeld(bool hold) : hold_(hold) {
    sigset_t all;
    sigfillset(&all);
    if (hold_) sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() {
    if (hold_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  bool hold_;
  sigset_t previous_{};
};

}  // namespace temp_folder_detail

class TempFolder {
 public:
  enum Removal { kRemovedAtTheEnd, kRemovedOnSignals };

  explicit TempFolder(Removal removal = kRemovedAtTheEnd) {
    temp_folder_detail::SignalsHeld held(removal == kRemovedOnSignals);
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    if (removal == kRemovedOnSignals) removeOnSignals();
  }
  ~TempFolder() {
    temp_folder_detail::SignalsHeld held(signalsHandled_);
    if (signalsHandled_) stopRemovingOnSignals();
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  void removeOnSignals() {
    using namespace temp_folder_detail;
    if (gFolder >= 0 || path_.size() >= sizeof gFolderPath) return;
    gFolder = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (gFolder < 0) return;
    std::snprintf(gFolderPath, sizeof gFolderPath, "%s", path_.c_str());
    struct sigaction action {};
    action.sa_handler = removeFolderAndExit;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    signalsHandled_ = true;
  }
  void stopRemovingOnSignals() {
    using namespace temp_folder_detail;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    close(gFolder);
    gFolder = -1;
  }

  std::string path_;
  bool signalsHandled_ = false;
};
