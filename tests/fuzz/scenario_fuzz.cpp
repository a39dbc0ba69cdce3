// The scenario reader on arbitrary bytes: it never crashes, it either gives a scenario or
// names at least one error in the file, and what it accepts is safe to play and print:
// steps in time order within the bounds, UTF-8 texts. The transcript's JSON quoting of the
// same bytes is always UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "tools/Scenario.h"
#include "tools/SettingsWindow.h"
#include "tools/Transcript.h"
#include "tools/Utf8.h"

namespace {

// The real settings window's controls, from the resources folder beside the sources.
const std::vector<platform::UserInterfaceObject>& controls() {
  static const std::vector<platform::UserInterfaceObject> objects = [] {
    std::string error;
    auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::optional<platform::UserInterfaceDescription> window =
        tool::readSettingsWindow((root / "resources").string(), error);
    if (!window) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return window->objects;
  }();
  return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tool::ScenarioRead read = tool::readScenario(std::string(text), "fuzz.scenario", controls());
  if (!tool::isUtf8(tool::jsonString(text))) __builtin_trap();
  if (!read.scenario) {
    if (read.errors.empty()) __builtin_trap();
    for (const std::string& error : read.errors)
      if (error.rfind("fuzz.scenario:", 0) != 0) __builtin_trap();
    return 0;
  }
  if (!read.errors.empty()) __builtin_trap();
  double last = 0;
  for (const tool::Step& step : read.scenario->steps) {
    if (!(step.time >= last) || step.time > 1e9 || !tool::isUtf8(read.scenario->textOf(step.source))) __builtin_trap();
    last = step.time;
  }
  return 0;
}
