// engine/engine_object.cpp: the engine object's rules.
#include "engine/engine_object.h"

#include <algorithm>

namespace sweep {
namespace {

constexpr std::string_view kRunPrefix = "RUN";
/// The engine's methods in their order of definition.
constexpr std::string_view kMethodOrder[] = {
    "__init__",
    "_log",
    "_progress",
    "shutdown",
    "_wlc_connect",
    "run_wlc_cmds",
    "fetch_full_ap_list",
    "filter_by_site_tag",
    "filter_by_model_group",
    "write_filtered_ap_list",
    "_build_image_download_cmd",
    "_ap_connect_params",
    "_ap_send_command",
    "run_command_interactive",
    "SpecialCmdCheck",
    "_poll_one_ap",
    "run_ap_poller",
};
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

std::vector<std::string> engine_method_order(const std::vector<std::string>& bound) {
  auto defined = [](std::string_view name) {
    return std::find(std::begin(kMethodOrder), std::end(kMethodOrder), name) !=
           std::end(kMethodOrder);
  };
  std::vector<std::string> ordered;
  ordered.reserve(bound.size());
  for (std::string_view name : kMethodOrder) {
    if (std::find(bound.begin(), bound.end(), name) != bound.end()) ordered.emplace_back(name);
  }
  for (const std::string& name : bound) {
    if (!defined(name)) ordered.push_back(name);
  }
  return ordered;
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
