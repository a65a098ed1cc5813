#include "platform/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <rkdb/exceptions.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/format.h"
#include "platform/text.h"

namespace rkdb {
namespace {

// Empty when the file cannot be read.
std::string ReadProcFile(const std::string& path) {
  std::string content;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return content;
  std::array<char, 4096> buffer;
  for (ssize_t count = 0; (count = read(descriptor, buffer.data(), buffer.size())) > 0;) {
    content.append(buffer.data(), static_cast<size_t>(count));
  }
  close(descriptor);
  return content;
}

// The program name of the process that traces this one; empty when none does.
std::string TracerName() {
  constexpr std::string_view kLabel = "TracerPid:\t";
  const std::string status = ReadProcFile("/proc/self/status");
  const size_t label = status.find(kLabel);
  if (label == std::string::npos) return {};
  const size_t start = label + kLabel.size();
  const std::string tracer = status.substr(start, status.find('\n', start) - start);
  return tracer == "0" ? std::string() : ReadProcFile("/proc/" + tracer + "/comm");
}

}  // namespace

uint32_t GetSystemVersion() { return 5; }

int64_t GetCurrentThreadId() { return gettid(); }

bool FindCmdLineSwitch(std::string_view name) {
  const std::string command_line = ReadProcFile("/proc/self/cmdline");
  // Each argument ends with a zero byte, and the first is the program.
  for (size_t end = command_line.find('\0'); end != std::string::npos;
       end = command_line.find('\0', end + 1)) {
    const std::string_view argument = command_line.c_str() + end + 1;
    const bool is_switch = argument.starts_with('-') || argument.starts_with('/');
    if (is_switch && SameText(argument.substr(1), name)) return true;
  }
  return false;
}

char DecimalSeparator() { return *nl_langinfo(RADIXCHAR); }

char DateSeparator() {
  const std::string_view date_format = nl_langinfo(D_FMT);
  const size_t separator = date_format.find_first_of("/.-");
  return separator == std::string_view::npos ? '/' : date_format[separator];
}

bool BreakIntoDebugger() {
  // A tracer that is no debugger would pass the signal on, and so kill the host.
  const std::string tracer = TracerName();
  if (!tracer.starts_with("gdb") && !tracer.starts_with("lldb")) return false;
  return std::raise(SIGTRAP) == 0;
}

void ShowMessageBox(std::string_view caption, std::string_view text) {
  std::fputs(Format("%s: %s\n", caption, text).c_str(), stderr);
}

int AvoidStandardStreams(int descriptor) {
  if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(descriptor);
  return moved;
}

void Halt() { std::exit(EXIT_FAILURE); }

void PinModule() {
  // This fails for the main program, which stays loaded anyway.
  Dl_info module{};
  if (dladdr(reinterpret_cast<void*>(&PinModule), &module) == 0) return;
  if (!dlopen(module.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlerror();
}

std::string SystemErrorMessage(int code) { return std::generic_category().message(code); }

void RaiseOSError(int code) {
  throw OSError(code, Format("System error %d: %s", code, SystemErrorMessage(code)));
}

}  // namespace rkdb
