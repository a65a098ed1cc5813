/*
 * Builds a text from a format and a list of typed arguments. `FormatWith` copies the plain text up
 * to each percent sign, lets `TakePlaceholder` consume what follows it, and hands the result with
 * the front argument to `AppendArgument`. The first placeholder that is malformed, or does not
 * suit its argument, ends the work with a `ConversionError`. Substituted text goes straight to the
 * output, so a percent sign inside an argument is not interpreted.
 */
#include "platform/format.h"

#include <rkdb/exceptions.h>

#include <charconv>
#include <optional>

namespace rkdb {
namespace {

constexpr int kMaxPrecision = 32;
constexpr int kDefaultDecimals = 2;

struct Placeholder {
  char conversion = 0;
  std::optional<int> precision;
};

// Takes what follows a percent sign off the front of `rest`. A malformed one has no conversion.
Placeholder TakePlaceholder(std::string_view& rest) {
  Placeholder placeholder;
  if (rest.starts_with('.')) {
    int precision = 0;
    const auto [end, error] =
        std::from_chars(rest.data() + 1, rest.data() + rest.size(), precision);
    // Covers a point without digits and a number too large for an int. The conversion stays zero,
    // which no branch of the callers accepts, so the format is refused.
    if (error != std::errc() || precision < 0 || precision > kMaxPrecision) return placeholder;
    placeholder.precision = precision;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  }
  if (rest.empty()) return placeholder;
  placeholder.conversion = rest.front();
  rest.remove_prefix(1);
  return placeholder;
}

void AppendDigits(std::string& out, uint64_t value, uint64_t base, int least_digits) {
  std::string reversed;
  // Digits come out lowest first and are reversed at the end. Zero still yields one digit. With
  // base 16 and four digits at least, 42 gives "A", "2", "0", "0", and so "002A".
  for (; value != 0 || reversed.empty() || least_digits > 0; value /= base, --least_digits) {
    reversed.push_back("0123456789ABCDEF"[value % base]);
  }
  out.append(reversed.rbegin(), reversed.rend());
}

void AppendDecimal(std::string& out, int64_t value, int least_digits) {
  if (value < 0) out.push_back('-');
  const auto bits = static_cast<uint64_t>(value);
  // Negating as unsigned also works for the smallest int64_t, whose magnitude no int64_t can hold.
  AppendDigits(out, value < 0 ? 0 - bits : bits, 10, least_digits);
}

void AppendFixed(std::string& out, double value, int decimals) {
  // A sign, 309 digits, a point and 32 decimals take 343 of the 352 characters, so `to_chars` has
  // room for every precision that `TakePlaceholder` lets through.
  std::array<char, 320 + kMaxPrecision> text;  // the largest double has 309 digits
  const auto result =
      std::to_chars(text.begin(), text.end(), value, std::chars_format::fixed, decimals);
  out.append(text.data(), result.ptr);
}

// False when the argument is not of the placeholder's type.
bool AppendArgument(std::string& out, const Placeholder& placeholder, const FormatArg& arg) {
  const auto* integer = std::get_if<FormatArg::Integer>(&arg.value);
  const auto* real = std::get_if<double>(&arg.value);
  const auto* text = std::get_if<std::string_view>(&arg.value);
  if (placeholder.conversion == 'd' && integer) {
    AppendDecimal(out, integer->value, placeholder.precision.value_or(0));
  } else if (placeholder.conversion == 'x' && integer) {
    // The bits have the width of the argument's own type, so an int8_t of -1 prints as "FF" and
    // not as sixteen digits.
    AppendDigits(out, integer->bits, 16, placeholder.precision.value_or(0));
  } else if (placeholder.conversion == 'f' && real) {
    AppendFixed(out, *real, placeholder.precision.value_or(kDefaultDecimals));
  } else if (placeholder.conversion == 's' && text) {
    // A precision is accepted here but does not shorten the text.
    out.append(*text);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string FormatWith(std::string_view format, FormatArgs args) {
  std::string out;
  std::string_view rest = format;
  for (size_t percent = 0; (percent = rest.find('%')) != std::string_view::npos;) {
    out.append(rest.substr(0, percent));
    rest.remove_prefix(percent + 1);
    const Placeholder placeholder = TakePlaceholder(rest);
    if (placeholder.conversion == '%') {
      out.push_back('%');
    } else if (!args.empty() && AppendArgument(out, placeholder, args.front())) {
      // Arguments are used up in order, one for each placeholder except "%%"; any left over at the
      // end are ignored.
      args = args.subspan(1);
    } else {
      throw ConversionError("Format '" + std::string(format) + "' does not fit its arguments");
    }
  }
  out.append(rest);
  return out;
}

}  // namespace rkdb
