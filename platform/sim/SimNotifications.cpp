#include "platform/sim/SimNotifications.h"

#include "platform/RunLoop.h"

namespace platform::sim {

void SimNotifications::registerApplication(const Dictionary& registration) {
  registration_ = Ref<Dictionary>::retain(const_cast<Dictionary*>(&registration));
  ++registrations_;
}

std::uint32_t SimNotifications::post(const GrowlNotification& notification) {
  if (!running_) return 0;
  if (recording_) posted_.push_back(notification);
  std::uint32_t identifier = identifierOf(postedCount_++);
  if (!notification.isSticky) {
    CFRunLoopAddTimer(kDisplaySeconds, [self = std::weak_ptr<SimNotifications*>(self_), identifier] {
      if (std::shared_ptr<SimNotifications*> service = self.lock()) (*service)->closed(identifier);
    });
  }
  return identifier;
}

void SimNotifications::click(std::size_t index) {
  if (index >= firstOfServer_) clicked(identifierOf(index));
}

void SimNotifications::dismiss(std::size_t index) { closed(identifierOf(index)); }

void SimNotifications::setServerRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  firstOfServer_ = postedCount_;
  if (running_) ready();
}

}  // namespace platform::sim
