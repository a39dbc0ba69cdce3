// The cost of walking a window of about 1,000 elements on the headless desktop (run it inside
// tools/desktop-session): role, title and children of every element, once through the
// platform layer over the Linux backend and once through libatspi, the client library other
// tools use, in the same run and over the same fixture window. Prints requests and time per
// element for both.

#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/LinuxSystem.h"
#include "tests/linux/support/ChildProcess.h"

using namespace platform;

namespace {

constexpr int kLabels = 900;  // with their rows and the window's own parts, about 1,000 elements

// Role, title and children of `element` and everything below it; the number of elements.
std::size_t walkPlatform(Element* element) {
  ReleaseScope scope;
  Ref<Object> role, title, children;
  AXUIElementCopyAttributeValue(element, str(kAXRoleAttribute), role.InitializeInto());
  AXUIElementCopyAttributeValue(element, str(kAXTitleAttribute), title.InitializeInto());
  std::size_t count = 1;
  if (AXUIElementCopyAttributeValue(element, str(kAXChildrenAttribute), children.InitializeInto()) == kAXErrorSuccess)
    for (const Ref<Object>& child : as<Array>(children.get())->items()) count += walkPlatform(as<Element>(child.get()));
  return count;
}

std::size_t walkAtspi(AtspiAccessible* element) {
  GError* error = nullptr;
  atspi_accessible_get_role(element, &error);
  g_clear_error(&error);
  g_free(atspi_accessible_get_name(element, &error));
  g_clear_error(&error);
  std::size_t count = 1;
  gint children = atspi_accessible_get_child_count(element, &error);
  g_clear_error(&error);
  for (gint i = 0; i < children; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, &error);
    g_clear_error(&error);
    if (!child) continue;
    count += walkAtspi(child);
    g_object_unref(child);
  }
  return count;
}

double secondsOf(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  std::string problem;
  auto system = lnx::LinuxSystem::start({"", ""}, &problem);
  if (!system || !system->accessibilityProblem().empty()) {
    std::fprintf(stderr, "atspi_tree_bench: %s%s (run it inside tools/desktop-session)\n", problem.c_str(),
                 system ? system->accessibilityProblem().c_str() : "");
    return 1;
  }
  tarnwick::testing::ChildProcess fixture({TARNWICK_GTK_FIXTURE, "big w \"Big\" " + std::to_string(kLabels)});
  if (!fixture.waitForLine("ready", 10)) return 1;
  Ref<Element> application;
  system->runUntil(
      [&] {
        application = AXUIElementCreateApplication(fixture.pid());
        std::int64_t windows = 0;
        return AXUIElementGetAttributeValueCount(application.get(), str(kAXWindowsAttribute), &windows) == 0 &&
               windows > 0;
      },
      10);

  // The toolkit makes its accessible objects when first asked: a first walk that is not
  // measured, so that neither measured walk pays for that.
  walkPlatform(application.get());

  atspi_init();
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* target = nullptr;
  GError* error = nullptr;
  for (gint i = 0, n = atspi_accessible_get_child_count(desktop, &error); i < n && !target; ++i) {
    AtspiAccessible* candidate = atspi_accessible_get_child_at_index(desktop, i, &error);
    if (candidate && static_cast<pid_t>(atspi_accessible_get_process_id(candidate, &error)) == fixture.pid())
      target = candidate;
    else if (candidate)
      g_object_unref(candidate);
    g_clear_error(&error);
  }
  if (!target) return 1;
  std::size_t atspiElements = 0;
  double atspiSeconds = secondsOf([&] { atspiElements = walkAtspi(target); });
  std::uint64_t before = system->requests();
  std::size_t elements = 0;
  double platformSeconds = secondsOf([&] { elements = walkPlatform(application.get()); });
  std::uint64_t platformRequests = system->requests() - before;

  std::printf("walk of %zu elements (role, title, children of each)\n", elements);
  std::printf("  platform layer over GDBus: %llu requests, %.2f requests/element, %.1f us/element, %.1f ms in all\n",
              static_cast<unsigned long long>(platformRequests), double(platformRequests) / double(elements),
              platformSeconds * 1e6 / double(elements), platformSeconds * 1e3);
  std::printf("  libatspi (%zu elements): %.1f us/element, %.1f ms in all\n", atspiElements,
              atspiSeconds * 1e6 / double(atspiElements), atspiSeconds * 1e3);
  g_object_unref(target);
  g_object_unref(desktop);
  return 0;
}
