/*
 * Forks a child whose standard output and error share one pipe, and collects that text with its
 * exit code. Wait first sees the child to its end and then empties the pipe, so it belongs after
 * any AwaitOutput or Kill.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <system_error>

namespace rkdb {
namespace {

constexpr int kCannotRun = 127;

int RunBody(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kCannotRun;
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::function<int()>& body) {
  std::array<int, 2> ends{};
  // Text still buffered here would otherwise be copied into the child and could come out twice.
  std::fflush(nullptr);
  if (pipe2(ends.data(), O_CLOEXEC) != 0 || (pid_ = fork()) < 0) {
    throw std::system_error(errno, std::generic_category());
  }
  if (pid_ == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    _exit(RunBody(body));
  }
  // While this end stayed open here, the reading in Wait would never meet the end of the output.
  close(ends[1]);
  output_ = ends[0];
}

ChildProcess::~ChildProcess() { close(output_); }

void ChildProcess::AwaitOutput() const {
  pollfd request{.fd = output_, .events = POLLIN, .revents = 0};
  poll(&request, 1, -1);
}

void ChildProcess::Kill() const { kill(pid_, SIGKILL); }

// The child must not write more than a pipe holds, since its output is read after its end.
ChildProcess::Outcome ChildProcess::Wait() {
  int status = 0;
  for (bool after_exec = true; waitpid(pid_, &status, 0) == pid_ && WIFSTOPPED(status);
       after_exec = false) {
    // A traced child first stops with a SIGTRAP for its exec, which is dropped by passing 0. Later
    // stops hand their signal on.
    ptrace(PTRACE_CONT, pid_, nullptr, after_exec ? 0L : long{WSTOPSIG(status)});
  }
  Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), {}};
  std::array<char, 4096> buffer;
  for (ssize_t count = 0; (count = read(output_, buffer.data(), buffer.size())) > 0;) {
    outcome.output.append(buffer.data(), count);
  }
  return outcome;
}

int Exec(std::vector<std::string> arguments) {
  // The extra element stays null and ends the list, as execv requires.
  std::vector<char*> pointers(arguments.size() + 1);
  for (size_t i = 0; i < arguments.size(); ++i) pointers[i] = arguments[i].data();
  execv(pointers[0], pointers.data());
  return kCannotRun;
}

}  // namespace rkdb
