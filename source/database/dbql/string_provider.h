#pragma once

#include <rkdb/object.h>

#include <string_view>

namespace rkdb {

// The source of a scanner's lines.
class IStringProvider : public virtual IInterface {
 public:
  // Gives the next line, without its line break and valid until the next call. False after the last
  // one, and `line` then stays as it is.
  virtual bool GetNextLine(std::string_view& line) = 0;
};

// The lines of a text, which it borrows, up to its first zero byte. A line ends at CR, LF or CR LF;
// a line break at the very end adds no empty line.
class TTextStringProvider final : public Implements<IStringProvider> {
 public:
  explicit TTextStringProvider(std::string_view text) : rest_(text.substr(0, text.find('\0'))) {}

  bool GetNextLine(std::string_view& line) override;

 private:
  std::string_view rest_;
};

}  // namespace rkdb
