#include "support/thread_stack.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <system_error>

namespace rkdb {
namespace {

struct Task {
  const std::function<void()>& body;
  std::exception_ptr failure;
};

void* RunTask(void* argument) {
  auto& task = *static_cast<Task*>(argument);
  try {
    task.body();
  } catch (...) {
    task.failure = std::current_exception();
  }
  return nullptr;
}

void Check(int error) {
  if (error != 0) throw std::system_error(error, std::generic_category());
}

}  // namespace

void RunWithStack(size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  Check(pthread_attr_init(&attributes));
  Task task{body, nullptr};
  pthread_t thread;
  int error = pthread_attr_setstacksize(&attributes, bytes);
  if (error == 0) error = pthread_create(&thread, &attributes, RunTask, &task);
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
