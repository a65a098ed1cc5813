// Runs code or a program in a process of its own.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace rkdb {

class ChildProcess {
 public:
  struct Outcome {
    int exit_code;       // 128 plus the signal's number when a signal ended it
    std::string output;  // standard output and standard error
  };

  // Forks. The child runs `body` and ends with its result, running no destructor.
  explicit ChildProcess(const std::function<int()>& body);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Blocks until the child has written something, or has ended.
  void AwaitOutput() const;

  void Kill() const;

  // A child that asked to be traced gets each of its signals passed on, as from a tracer that is
  // no debugger.
  Outcome Wait();

 private:
  pid_t pid_;
  int output_;
};

// For a child's body: becomes the program `arguments[0]`. Returns only when that fails.
int Exec(std::vector<std::string> arguments);

}  // namespace rkdb
