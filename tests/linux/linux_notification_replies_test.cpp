// What the notification server's signals tell, as GDBus hands them over: a click on the
// default action and a closing, and nothing for any other signal, shape or member.

#include <gtest/gtest.h>

#include "platform/linux/GHandle.h"
#include "platform/linux/NotificationReplies.h"

using namespace platform::lnx;

namespace {

TEST(LinuxNotificationRepliesTest, OnlyADefaultClickAndAClosingTellAnything) {
  const struct {
    const char* member;
    const char* body;
    ServerSignal::Kind kind;
    std::uint32_t serverIdentifier;
  } cases[] = {
      {"ActionInvoked", "(uint32 7, 'default')", ServerSignal::kClicked, 7},
      {"ActionInvoked", "(uint32 7, 'Show')", ServerSignal::kNone, 0},
      {"NotificationClosed", "(uint32 9, uint32 2)", ServerSignal::kClosed, 9},
      {"NotificationClosed", "(uint32 9,)", ServerSignal::kNone, 0},
      {"ActivationToken", "(uint32 7, 'token')", ServerSignal::kNone, 0},
      // A member field that is not a string reaches a subscriber as no member.
      {nullptr, "(uint32 7, 'default')", ServerSignal::kNone, 0},
  };
  for (const auto& c : cases) {
    VariantHandle body(g_variant_ref_sink(g_variant_parse(nullptr, c.body, nullptr, nullptr, nullptr)));
    ServerSignal signal = serverSignalIn(c.member, body.get());
    EXPECT_EQ(signal.kind, c.kind) << (c.member ? c.member : "no member") << " " << c.body;
    if (c.kind != ServerSignal::kNone) {
      EXPECT_EQ(signal.serverIdentifier, c.serverIdentifier) << c.body;
    }
  }
}

}  // namespace
