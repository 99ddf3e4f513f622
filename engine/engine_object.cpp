// engine/engine_object.cpp: the engine object's rules.
#include "engine/engine_object.h"

#include <algorithm>

namespace sweep {
namespace {

constexpr std::string_view kRunPrefix = "RUN";
/// Sessions ended at once: a netmiko disconnect() waits up to about 10 seconds for a prompt
/// while a worker reads on the same session, so ending them one after the other could hang the
/// host for minutes; this many side by side bound a shutdown to about one such wait.
constexpr std::size_t kEndingThreads = 32;

/// Compares two decimal texts in the form str(int) writes.
bool less(std::string_view a, std::string_view b) {
  const bool a_negative = !a.empty() && a.front() == '-';
  const bool b_negative = !b.empty() && b.front() == '-';
  if (a_negative != b_negative) return a_negative;
  if (a_negative) return less(b.substr(1), a.substr(1));
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

/// The magnitude `digits` (no sign) plus one, or minus one.
std::string step(std::string digits, int by) {
  const char low = by > 0 ? '9' : '0', high = by > 0 ? '0' : '9';
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == low) digits[--i] = high;
  if (i == 0) {
    digits.insert(digits.begin(), '1');  // only when adding: 999 + 1
  } else {
    digits[i - 1] = static_cast<char>(digits[i - 1] + by);
  }
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  return digits.substr(first);
}

/// `number` + 1 for a decimal text in the form str(int) writes.
std::string plus_one(std::string_view number) {
  if (number.empty() || number.front() != '-') return step(std::string(number), +1);
  std::string magnitude = step(std::string(number.substr(1)), -1);  // -3 + 1 = -(3 - 1)
  return magnitude == "0" ? magnitude : "-" + magnitude;
}

}  // namespace

std::optional<std::string> run_number_text(std::string_view folder_name) {
  if (folder_name.substr(0, kRunPrefix.size()) != kRunPrefix) return std::nullopt;
  std::string rest;
  for (std::size_t pos = 0;;) {
    const std::size_t found = folder_name.find(kRunPrefix, pos);
    rest.append(folder_name.substr(pos, found - pos));
    if (found == std::string_view::npos) return rest;
    pos = found + kRunPrefix.size();
  }
}

std::string next_run_number(const std::vector<std::string>& numbers) {
  if (numbers.empty()) return "1";
  return plus_one(*std::max_element(numbers.begin(), numbers.end(), less));
}

std::string run_id(std::string_view number) {
  return std::string(kRunPrefix) + std::string(number);
}

std::string RunIds::next() {
  std::string id = run_id(number_);
  number_ = next_run_number({number_});
  return id;
}

std::size_t session_ending_threads(std::size_t sessions) {
  return sessions <= 1 ? 0 : std::min(kEndingThreads, sessions);
}

std::optional<std::size_t> SharedWork::take() {
  const std::size_t i = next_++;
  if (i >= items_) return std::nullopt;
  return i;
}

void SharedWork::fail(std::exception_ptr error) {
  std::lock_guard<std::mutex> hold(failure_lock_);
  if (!failure_) failure_ = std::move(error);
}

std::exception_ptr SharedWork::first_failure() {
  std::lock_guard<std::mutex> hold(failure_lock_);
  return failure_;
}

}  // namespace sweep
