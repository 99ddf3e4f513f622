// pyexact/numbers.cpp: int() and float() of a str as CPython computes them.
#include "pyexact/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace pyexact::numbers {
namespace {

constexpr long long kClamp = 1'000'000'000'000'000'000LL;

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
// Py_ISSPACE: only these six survive as white space once the text is ASCII.
bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// The ASCII text that CPython parses, or empty when a character rules the text out.
std::optional<std::string> transform_to_ascii(std::string_view s, const text::UnicodeDb& db) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = text::next_code_point(s, pos);
    if (c < 127) {
      out += static_cast<char>(c);
    } else if (c == 127) {
      return std::nullopt;  // CPython writes '?' for it, which no parser accepts
    } else if (text::is_space(c, db)) {
      out += ' ';
    } else if (text::is_decimal(c, db)) {
      out += static_cast<char>('0' + db.decimal_value(c));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string_view strip_ascii_space(std::string_view s) {
  while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

/// The text without its underscores when each of them stands between two digits
/// (Python/pystrtod.c, _Py_string_to_number_with_underscores).
std::optional<std::string> without_underscores(std::string_view s) {
  std::string out;
  char prev = '\0';
  for (char c : s) {
    if (c == '_') {
      if (!ascii_digit(prev)) return std::nullopt;
    } else {
      if (prev == '_' && !ascii_digit(c)) return std::nullopt;
      out += c;
    }
    prev = c;
  }
  if (prev == '_') return std::nullopt;
  return out;
}

bool equals_ignoring_case(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

/// Whether s is [digits][.digits][(e|E)[sign]digits] with a digit in the mantissa
/// (Python/dtoa.c, _Py_dg_strtod).
bool decimal_grammar(std::string_view s) {
  std::size_t i = 0, mantissa_digits = 0;
  while (i < s.size() && ascii_digit(s[i])) ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && ascii_digit(s[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && ascii_digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

/// Whether a decimal text too far out for a double is huge (else it is tiny): the power of ten
/// of its first significant digit decides.
bool is_huge(std::string_view s) {
  long long power = 0;
  bool seen_dot = false, seen_significant = false;
  std::size_t i = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      seen_dot = true;
    } else if (!seen_significant && s[i] != '0') {
      seen_significant = true;
      if (seen_dot) --power;
    } else if (seen_significant && !seen_dot) {
      ++power;
    } else if (!seen_significant && seen_dot) {
      --power;
    }
  }
  long long exponent = 0;
  if (i < s.size()) {
    ++i;
    bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    for (; i < s.size() && exponent < kClamp; ++i) exponent = exponent * 10 + (s[i] - '0');
    if (negative) exponent = -exponent;
  }
  return power + exponent >= 0;
}

/// Removes a leading "+" or "-" from `s`; whether it was "-".
bool take_sign(std::string_view& s) {
  if (s.empty() || (s.front() != '+' && s.front() != '-')) return false;
  bool negative = s.front() == '-';
  s.remove_prefix(1);
  return negative;
}

}  // namespace

std::optional<long long> python_int(std::string_view text, const text::UnicodeDb& db,
                                    long max_digits) {
  std::optional<std::string> ascii = transform_to_ascii(text, db);
  if (!ascii) return std::nullopt;
  std::string_view s = strip_ascii_space(*ascii);
  bool negative = take_sign(s);
  if (s.empty() || !ascii_digit(s.front())) return std::nullopt;
  long long value = 0;
  long digits = 0;
  char prev = '\0';
  for (char c : s) {
    if (c == '_') {
      if (prev == '_') return std::nullopt;
    } else if (ascii_digit(c)) {
      ++digits;
      value = value >= kClamp / 10 ? kClamp : value * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
    prev = c;
  }
  if (prev == '_') return std::nullopt;
  if (max_digits > 0 && digits > max_digits) return std::nullopt;
  if (value > kClamp) value = kClamp;
  return negative ? -value : value;
}

std::optional<double> python_float(std::string_view text, const text::UnicodeDb& db) {
  std::optional<std::string> ascii = transform_to_ascii(text, db);
  if (!ascii) return std::nullopt;
  std::optional<std::string> cleaned = without_underscores(strip_ascii_space(*ascii));
  if (!cleaned) return std::nullopt;
  std::string_view s = *cleaned;
  bool negative = take_sign(s);
  double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(s, "nan")) return std::copysign(std::nan(""), sign);
  if (!decimal_grammar(s)) return std::nullopt;
  double value = 0.0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    value = is_huge(s) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return std::nullopt;
  }
  return sign * value;
}

}  // namespace pyexact::numbers
