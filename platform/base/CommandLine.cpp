/*
 * Answers the shared options and words the complaint about a bad argument; both return an exit
 * status and leave ending the process to the caller.
 */
#include "platform/base/CommandLine.h"

#include <cstdio>

namespace platform {

std::optional<int> answerStandardOption(std::string_view argument, std::string_view command, std::string_view help) {
  if (argument == "--help" || argument == "-h") {
    // Written as raw bytes, so a percent sign in the help text stays as it is.
    std::fwrite(help.data(), 1, help.size(), stdout);
    return 0;
  }
  if (argument == "--version") {
    std::printf("%.*s %s\n", int(command.size()), command.data(), TARNWICK_VERSION);
    return 0;
  }
  return std::nullopt;
}

int rejectArgument(std::string_view command, std::string_view argument) {
  // An empty argument counts as unexpected; a lone "-" counts as an option.
  const char* kind = !argument.empty() && argument[0] == '-' ? "unknown option" : "unexpected argument";
  std::fprintf(stderr, "%.*s: %s %.*s (see %.*s --help)\n", int(command.size()), command.data(), kind,
               int(argument.size()), argument.data(), int(command.size()), command.data());
  return kBadUsageStatus;
}

}  // namespace platform
