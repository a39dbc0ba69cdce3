#pragma once
// The options every Tarnwick command answers alike: --help, --version, and a bad option,
// which ends the command with a one-line complaint and the exit status for bad usage.

#include <optional>
#include <string_view>

namespace platform {

constexpr int kBadUsageStatus = 2;

// "--help" (or "-h") prints `help` and "--version" prints "<command> <version>", on standard
// output, and give the exit status 0; for any other argument, none.
std::optional<int> answerStandardOption(std::string_view argument, std::string_view command, std::string_view help);

// Prints "<command>: unknown option <argument> (see <command> --help)", or "unexpected
// argument" for one that is no option, on standard error; gives kBadUsageStatus.
int rejectArgument(std::string_view command, std::string_view argument);

}  // namespace platform
