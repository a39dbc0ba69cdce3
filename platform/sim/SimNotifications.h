#pragma once
// The simulated notification framework: keeps the registration and every notification
// posted (unless told not to), and lets a test (or a tool) click or dismiss one. Like a real
// notification server it closes a notification that is not sticky once it has been shown for
// its display time, by a timer on the main run loop; a click after that hands nothing back.
// Clicks reach the delegate on the simulated desktop's main run loop, so a desktop must live
// while they are handled. Its server can be taken away and brought back, as a real one stops
// and starts. Installed while it lives.

#include <memory>
#include <vector>

#include "platform/Notifications.h"

namespace platform::sim {

class SimNotifications final : public NotificationService {
 public:
  // As long as a real server shows one by default (dunst: 10 s).
  static constexpr double kDisplaySeconds = 10.0;

  SimNotifications() : installation_(*this) {}

  // The last registration the delegate gave, or null; how many times it was asked.
  const Dictionary* registration() const { return registration_.get(); }
  std::size_t registrationCount() const { return registrations_; }
  // Every notification posted while recording, in order.
  const std::vector<GrowlNotification>& posted() const { return posted_; }
  // Notifications posted, recorded or not.
  std::size_t postedCount() const { return postedCount_; }
  // The posted list costs memory on very long runs; off, posts are counted but not kept.
  void setRecording(bool recording) { recording_ = recording; }
  // The user clicks posted notification `index`, counting every post. An index past the
  // posted ones stands for another application's notification: nothing comes back.
  void click(std::size_t index);
  // Posted notification `index` goes away unclicked.
  void dismiss(std::size_t index);
  // Off, the server is away: nothing posted is shown (nor recorded or counted), and what it
  // showed went with it, so a click on one of those hands nothing back. On again, it reports
  // itself ready. On at first.
  void setServerRunning(bool running);
  bool serverRunning() const { return running_; }

 private:
  void registerApplication(const Dictionary& registration) override;
  std::uint32_t post(const GrowlNotification& notification) override;
  static std::uint32_t identifierOf(std::size_t index) { return static_cast<std::uint32_t>(index + 1); }

  Ref<Dictionary> registration_;
  std::size_t registrations_ = 0;
  std::vector<GrowlNotification> posted_;
  std::size_t postedCount_ = 0;
  bool recording_ = true;
  bool running_ = true;
  // The posts before this one were shown by a server that has gone since.
  std::size_t firstOfServer_ = 0;
  // What a display timer holds: it closes nothing once the service is gone.
  std::shared_ptr<SimNotifications*> self_ = std::make_shared<SimNotifications*>(this);
  Installed<NotificationService> installation_;
};

}  // namespace platform::sim
