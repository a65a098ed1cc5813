#include "platform/console.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace rkdb {
namespace {

// Keeps a signal from this thread while it lives, and discards it if it came meanwhile. A signal
// that the host had blocked already stays the host's business.
class SignalShield {
 public:
  explicit SignalShield(int signal) {
    sigemptyset(&signal_);
    sigaddset(&signal_, signal);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signal_, &before);
    blocked_here_ = sigismember(&before, signal) == 0;
  }
  SignalShield(const SignalShield&) = delete;
  SignalShield& operator=(const SignalShield&) = delete;

  ~SignalShield() {
    if (!blocked_here_) return;
    const timespec no_wait{};
    sigtimedwait(&signal_, nullptr, &no_wait);
    pthread_sigmask(SIG_UNBLOCK, &signal_, nullptr);
  }

 private:
  sigset_t signal_;
  bool blocked_here_;
};

}  // namespace

void WriteToConsole(std::string_view text) noexcept {
  const SignalShield broken_pipe(SIGPIPE);
  const SignalShield size_limit(SIGXFSZ);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace rkdb
