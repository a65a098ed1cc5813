// Runs code on a thread whose stack is as small as a host's might be.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "support/child_process.h"

namespace rkdb {

// The least stack that the README asks a host thread to have.
inline constexpr size_t kHostStack = 256 << 10;

// Runs `body` on a new thread with a stack of `bytes`, waits for it, and raises again what it
// raised. A body that overruns the stack ends the process with a signal. Under a sanitizer the
// stack is a few times larger, as the frames are.
void RunWithStack(size_t bytes, const std::function<void()>& body);

// Runs `body` in a child process on a thread with a stack of `bytes`. The outcome's output is what
// `body` returned, or what it raised; a signal shows in the exit code.
ChildProcess::Outcome RunInChildWithStack(size_t bytes, const std::function<std::string()>& body);

}  // namespace rkdb
