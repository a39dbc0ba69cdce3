#pragma once
// What the notification tests share: a delegate that records the clicks handed back, the
// fake notification server as a child process, and notifications to post.

#include <memory>
#include <string>
#include <vector>

#include "platform/Notifications.h"
#include "tests/linux/support/ChildProcess.h"

namespace tarnwick::testing {

// Registers `all` with `defaults` as the names that are on, and keeps each click context's text.
class RecordingDelegate final : public platform::GrowlApplicationBridgeDelegate {
 public:
  RecordingDelegate(const std::vector<std::string>& all, const std::vector<std::string>& defaults);
  platform::Dictionary* registrationDictionaryForGrowl() override { return registration_.get(); }
  void growlNotificationWasClicked(platform::Object* clickContext) override;
  // The texts of the contexts clicked, in order.
  std::vector<std::string> clicks;

 private:
  platform::Ref<platform::Dictionary> registration_;
};

// The fake server with `options`, in `environment`, once it owns the name.
std::unique_ptr<ChildProcess> startNotificationServer(const std::vector<std::string>& options = {},
                                                      const std::vector<std::string>& environment = {});

// Whether a notification server owns its name on the session bus now.
bool notificationServerRunsOnTheSession();

// A notification named `name` whose click context is the text `context` (none when empty).
platform::GrowlNotification notificationNamed(const std::string& name, const std::string& context = "");

// A PNG image of `width` x `height` with an alpha channel.
platform::Ref<platform::Data> pngImage(int width, int height);

}  // namespace tarnwick::testing
