#pragma once
// A program the Linux tests start with pipes to its standard streams: write lines to it,
// wait (up to a deadline) for a line it prints, end it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarnwick::testing {

class ChildProcess {
 public:
  // `environment` entries ("NAME=value", or "NAME=" to remove one) change the test's own.
  ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void send(const std::string& line);
  // Waits up to `seconds` for an output line (standard output, or standard error with
  // `fromError`) containing `text`; false when none came.
  bool waitForLine(const std::string& text, double seconds, bool fromError = false);
  // Takes what the program printed, waiting up to `seconds` for something.
  void collect(double seconds) { readSome(seconds); }
  // Everything the program printed on that stream so far.
  const std::string& output(bool fromError = false) const { return fromError ? error_ : out_; }
  // Waits up to `seconds` for the program to end; its exit status, or -1 if it still runs.
  int waitForExit(double seconds);
  void kill();

 private:
  bool readSome(double seconds);

  pid_t pid_ = -1;
  int input_ = -1, outputFd_ = -1, errorFd_ = -1;
  std::string out_, error_;
  int status_ = -1;
  bool outEnded_ = false, errorEnded_ = false;
};

}  // namespace tarnwick::testing
