// The running process and the system around it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {

// The system's version number. A clear top bit promises nameless mappings and temporary files that
// delete themselves, and this layer provides both.
uint32_t GetSystemVersion();

// The system's number for the calling thread.
int64_t GetCurrentThreadId();

// Whether an argument of the command line is "-name" or "/name", in any letter case.
bool FindCmdLineSwitch(std::string_view name);

// The separators of the locale that the host has chosen.
char DecimalSeparator();
char DateSeparator();

// Stops in an attached debugger and returns true. Any other tracer does not count as one.
bool BreakIntoDebugger();

// Writes "caption: text" as a line on standard error.
void ShowMessageBox(std::string_view caption, std::string_view text);

// Takes the result of an open and returns it, unless it has the number of a standard stream that
// the host closed: then the file moves to another, so that nothing printed can land in it.
int AvoidStandardStreams(int descriptor);

// Ends the process in the orderly way, with a failure status.
[[noreturn]] void Halt();

// Keeps the module that contains this code loaded until the process ends.
void PinModule();

// The system's description of an error number.
std::string SystemErrorMessage(int code);

// Raises the `OSError` for an error number.
[[noreturn]] void RaiseOSError(int code);

}  // namespace rkdb
