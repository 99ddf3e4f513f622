// engine/frame/ap_rows.cpp: AP rows: the model rules that choose rows and the list file lines.
#include "engine/frame/ap_rows.h"

namespace sweep {

bool matches_any_fragment(std::string_view upper_model, const std::vector<std::string>& fragments) {
  for (const std::string& fragment : fragments) {
    if (upper_model.find(fragment) != std::string_view::npos) return true;
  }
  return false;
}

bool narrows_to_flash_models(std::string_view operation, std::string_view workflow) {
  return operation == "WLC & AP" && workflow == "AP Flash Checker";
}

std::optional<std::vector<std::string_view>> model_group_numbers(
    std::string_view label, const pyexact::text::UnicodeDb& db) {
  if (label == "All AP Models") return std::nullopt;
  // \d{4} matched repeatedly from the left takes the first four digits of a run, then the next
  // four, and leaves a shorter rest: every fourth digit of a run closes a number.
  std::vector<std::string_view> numbers;
  std::size_t pos = 0, start = 0;
  int digits = 0;
  while (pos < label.size()) {
    std::size_t here = pos;
    if (!pyexact::text::is_decimal(pyexact::text::next_char(label, pos), db)) {
      digits = 0;
      continue;
    }
    if (digits == 0) start = here;
    if (++digits == 4) {
      numbers.push_back(label.substr(start, pos - start));
      digits = 0;
    }
  }
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

std::string full_list_line(std::string_view ip, std::string_view model, std::string_view name) {
  std::string line(ip);
  line.append(" ").append(model).append(" ").append(name).append("\n");
  return line;
}

std::string filtered_list_line(std::string_view ip, std::string_view model,
                               std::optional<std::string_view> site_tag) {
  std::string line(ip);
  line.append(" ").append(model);
  if (site_tag) line.append(" ").append(*site_tag);
  line.append("\n");
  return line;
}

}  // namespace sweep
