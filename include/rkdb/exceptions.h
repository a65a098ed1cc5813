// Every failure of the library is an `Exception` or one of its subclasses.
#pragma once

#include <stdexcept>
#include <string>

namespace rkdb {

// The message of a failure, and where it was detected.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, const void* address = nullptr)
      : std::runtime_error(message), address_(address) {}

  // The place in the code that detected the failure; null when none was recorded.
  const void* Address() const noexcept { return address_; }

 private:
  const void* address_;
};

// A text that the caller supplied is at fault: a malformed number or statement.
class SoftException : public Exception {
 public:
  using Exception::Exception;
};

// An internal consistency check failed.
class AssertionError : public Exception {
 public:
  using Exception::Exception;
};

// An object is not of the class that the operation works on.
class InvalidCastError : public Exception {
 public:
  InvalidCastError() : Exception("Invalid class typecast") {}
};

// A value cannot be converted to the type asked for.
class ConversionError : public Exception {
 public:
  using Exception::Exception;
};

// Bytes ended before the value being read did, or a stream could not take more.
class StreamError : public Exception {
 public:
  using Exception::Exception;
};

// The operating system refused a request.
class OSError : public Exception {
 public:
  OSError(int code, const std::string& message) : Exception(message), code_(code) {}

  // The system's error number.
  int Code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace rkdb
