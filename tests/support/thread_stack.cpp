/*
 * Runs a body on a pthread with a stack of a chosen size and brings its exception back to the
 * caller. RunTask stores the exception in a Task on the caller's stack, and RunWithStack raises it
 * again after the join. The child variant does this inside a ChildProcess and prints the returned
 * text there.
 */
#include "support/thread_stack.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RKDB_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RKDB_SANITIZED 1
#endif
#endif

namespace rkdb {
namespace {

// A sanitizer makes every frame larger, and the stacks that these tests give with it.
#ifdef RKDB_SANITIZED
constexpr size_t kFrameGrowth = 6;
#else
constexpr size_t kFrameGrowth = 1;
#endif

struct Task {
  const std::function<void()>& body;
  std::exception_ptr failure;
};

void* RunTask(void* argument) {
  auto& task = *static_cast<Task*>(argument);
  try {
    task.body();
  } catch (...) {
    // An exception that left the thread's start function would end the process.
    task.failure = std::current_exception();
  }
  return nullptr;
}

// pthread functions return their error number and do not set errno.
void Check(int error) {
  if (error != 0) throw std::system_error(error, std::generic_category());
}

}  // namespace

void RunWithStack(size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  Check(pthread_attr_init(&attributes));
  Task task{body, nullptr};
  pthread_t thread{};
  // With a growth of 6, 256 KiB becomes 1.5 MiB.
  int error = pthread_attr_setstacksize(&attributes, bytes * kFrameGrowth);
  if (error == 0) error = pthread_create(&thread, &attributes, RunTask, &task);
  // Comes before the check, so that a throw cannot skip it.
  pthread_attr_destroy(&attributes);
  Check(error);
  Check(pthread_join(thread, nullptr));
  if (task.failure) std::rethrow_exception(task.failure);
}

ChildProcess::Outcome RunInChildWithStack(size_t bytes, const std::function<std::string()>& body) {
  return ChildProcess([&] {
           std::string result;
           RunWithStack(bytes, [&] { result = body(); });
           std::fputs(result.c_str(), stdout);
           std::fflush(stdout);
           return 0;
         })
      .Wait();
}

}  // namespace rkdb
