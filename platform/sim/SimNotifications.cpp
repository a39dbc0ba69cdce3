#include "platform/sim/SimNotifications.h"

namespace platform::sim {

void SimNotifications::registerApplication(const Dictionary& registration) {
  registration_ = Ref<Dictionary>::retain(const_cast<Dictionary*>(&registration));
  ++registrations_;
}

std::uint32_t SimNotifications::post(const GrowlNotification& notification) {
  posted_.push_back(notification);
  return identifierOf(posted_.size() - 1);
}

void SimNotifications::click(std::size_t index) { clicked(identifierOf(index)); }

void SimNotifications::dismiss(std::size_t index) { closed(identifierOf(index)); }

}  // namespace platform::sim
