/*
 * Parses numbers in pairs of functions: the Try form reports failure by its result, and the
 * Checked form calls it and raises a soft exception that quotes the text. The rest replaces
 * substrings, completes file names and keeps one flag about the system, which reads false until
 * DetectOperatingSystem has run.
 */
#include "frame/conversions.h"

#include <optional>

#include "frame/errors.h"
#include "platform/guid.h"
#include "platform/process.h"
#include "platform/text.h"

namespace rkdb {
namespace {

constinit bool is_win_nt = false;

void ReplaceFirstByPoint(std::string& text, char separator) {
  if (const size_t at = text.find(separator); at != std::string::npos) text[at] = '.';
}

// From the last dot of the last path component; empty when it has none.
std::string_view FileExtension(std::string_view file_name) {
  // The path separators are searched for along with the dot, so a dot in a directory name does not
  // count: in "a.b/c" the last hit is the slash, and the result is empty.
  const size_t at = file_name.find_last_of("./\\:");
  return at != std::string_view::npos && file_name[at] == '.' ? file_name.substr(at) : "";
}

}  // namespace

bool TryStrToDouble(std::string_view text, double& value) {
  std::string literal(text);
  ReplaceFirstByPoint(literal, DecimalSeparator());
  ReplaceFirstByPoint(literal, ',');
  const std::optional<double> parsed = ParseDouble(literal);
  value = parsed.value_or(0);
  return parsed.has_value();
}

bool TryStrToInteger(std::string_view text, int32_t& value) {
  const std::optional<int32_t> parsed = ParseInt32(text);
  value = parsed.value_or(0);
  return parsed.has_value();
}

double StrToDoubleChecked(std::string_view text) {
  double value = 0;
  if (!TryStrToDouble(text, value)) RaiseSoftFmt("Invalid double value: \"%s\"", text);
  return value;
}

int32_t StrToIntegerChecked(std::string_view text) {
  int32_t value = 0;
  if (!TryStrToInteger(text, value)) RaiseSoftFmt("Invalid ingeger value: \"%s\"", text);
  return value;
}

std::string StrReplaceAll(std::string_view text, std::string_view find,
                          std::string_view replacement) {
  std::string result;
  // An empty `find` would match at once without using up any text and the loop would not end, so
  // it skips the loop and the text comes back unchanged.
  for (size_t at = 0; !find.empty() && (at = text.find(find)) != std::string_view::npos;) {
    result.append(text.substr(0, at)).append(replacement);
    text.remove_prefix(at + find.size());
  }
  result.append(text);
  return result;
}

std::string CreateGUIDString() { return GuidToString(CreateGuid()); }

bool IsWinNT() { return is_win_nt; }

// The shift binds before the comparison: the flag is set when bit 31 of the version is clear.
void DetectOperatingSystem() { is_win_nt = GetSystemVersion() >> 31 == 0; }

std::string ForceFileExt(std::string_view file_name, std::string_view ext) {
  std::string result(file_name);
  // A different extension is kept, not replaced: "a.txt" becomes "a.txt.rkd", while "a.RKD" stays
  // as it is.
  if (!SameText(FileExtension(file_name), ext)) result.append(ext);
  return result;
}

std::string ForceDatabaseExt(std::string_view file_name) { return ForceFileExt(file_name, ".rkd"); }

}  // namespace rkdb
