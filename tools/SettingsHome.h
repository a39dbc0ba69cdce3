#pragma once
// Where a scenario's `home` keeps the settings: a scenario from someone else must not reach a
// settings file outside its own folder, not even through a symbolic link.

#include <optional>
#include <string>

namespace tool {

// The folder `home` names relative to `scenarioFolder`, when it and the settings file in it,
// with every symbolic link that exists followed, stay inside `scenarioFolder`; none otherwise.
std::optional<std::string> settingsHomeInside(const std::string& scenarioFolder, const std::string& home);

}  // namespace tool
