#include "platform/sim/SimNotifications.h"

namespace platform::sim {

void SimNotifications::registerApplication(const Dictionary& registration) {
  registration_ = Ref<Dictionary>::retain(const_cast<Dictionary*>(&registration));
  ++registrations_;
}

std::uint32_t SimNotifications::post(const GrowlNotification& notification) {
  if (recording_) posted_.push_back(notification);
  return identifierOf(postedCount_++);
}

void SimNotifications::click(std::size_t index) { clicked(identifierOf(index)); }

void SimNotifications::dismiss(std::size_t index) { closed(identifierOf(index)); }

}  // namespace platform::sim
