/*
 * Runs a program with its three standard streams on pipes. The constructor forks and executes it;
 * from then on readSome is the one place that takes output, adding it to two growing buffers that
 * waitForLine searches and waitForExit fills while it polls. No thread reads in the background, so
 * output arrives only while one of the waiting calls runs. The destructor ends the program if it
 * still runs, then closes the pipes.
 */
#include "tests/linux/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace tarnwick::testing {

namespace {
using Clock = std::chrono::steady_clock;
double secondsUntil(Clock::time_point deadline) {
  return std::chrono::duration<double>(deadline - Clock::now()).count();
}
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the program from inheriting the pipes' original ends, such as the write
  // end of its own input, which would keep that input from ever ending. The copies dup2 makes do
  // not carry the flag.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const std::string& entry : environment) {
      std::size_t equals = entry.find('=');
      std::string name = entry.substr(0, equals), value = entry.substr(equals + 1);
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  input_ = in[1];
  outputFd_ = out[0];
  errorFd_ = err[0];
}

ChildProcess::~ChildProcess() {
  kill();
  for (int fd : {input_, outputFd_, errorFd_})
    if (fd >= 0) close(fd);
}

void ChildProcess::send(const std::string& line) {
  std::string text = line + "\n";
  if (write(input_, text.data(), text.size()) < 0) return;
}

bool ChildProcess::readSome(double seconds) {
  // A stream that has ended is left out (poll ignores negative descriptors).
  pollfd fds[2] = {{outEnded_ ? -1 : outputFd_, POLLIN, 0}, {errorEnded_ ? -1 : errorFd_, POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(seconds * 1000)) <= 0) return false;
  char buffer[4096];
  bool read = false;
  for (int i = 0; i < 2; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0)
      (i == 0 ? out_ : error_).append(buffer, static_cast<std::size_t>(n));
    else
      (i == 0 ? outEnded_ : errorEnded_) = true;
    read = read || n > 0;
  }
  return read;
}

bool ChildProcess::waitForLine(const std::string& text, double seconds, bool fromError) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    // Searches all output so far, so a text printed before this call matches at once.
    if (output(fromError).find(text) != std::string::npos) return true;
    double left = secondsUntil(deadline);
    if (left <= 0) return false;
    if (!readSome(left) && outEnded_ && errorEnded_) return false;
  }
}

int ChildProcess::waitForExit(double seconds) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // Death by a signal gives 128 plus its number: 143 for SIGTERM (15). pid_ is -1 by now, so
      // later calls return this status and kill does nothing.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      while (readSome(0)) {
      }
      break;
    }
    if (secondsUntil(deadline) <= 0) return -1;
    // Reading while waiting keeps a program that prints a lot from blocking on a full pipe and
    // never ending.
    readSome(0.01);
  }
  return status_;
}

void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (waitForExit(2) == -1) {
    ::kill(pid_, SIGKILL);
    waitForExit(2);
  }
}

}  // namespace tarnwick::testing
