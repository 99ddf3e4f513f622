// engine/controller/selection.cpp: the AP selection's pure parts.
#include "engine/controller/selection.h"

#include "engine/controller/wlc_parse.h"

namespace sweep::controller {

std::string filtered_list_line(std::string_view ip, std::string_view model,
                               std::optional<std::string_view> site_tag) {
  std::string line(ip);
  line.append(" ").append(model);
  if (site_tag) line.append(" ").append(*site_tag);
  line.append("\n");
  return line;
}

std::vector<std::string_view> model_numbers(std::string_view label,
                                            const pyglue::text::UnicodeDb& db) {
  // \d{4} matched repeatedly from the left takes the first four digits of a run, then the next
  // four, and leaves a shorter rest: every fourth digit of a run closes a number.
  std::vector<std::string_view> numbers;
  std::size_t pos = 0, start = 0;
  int digits = 0;
  while (pos < label.size()) {
    std::size_t here = pos;
    if (!pyglue::text::is_decimal(pyglue::text::next_char(label, pos), db)) {
      digits = 0;
      continue;
    }
    if (digits == 0) start = here;
    if (++digits == 4) {
      numbers.push_back(label.substr(start, pos - start));
      digits = 0;
    }
  }
  return numbers;
}

bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = pyglue::text::next_char(text, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

std::optional<std::string_view> site_tag_refusal(std::string_view site_tag,
                                                 const pyglue::text::UnicodeDb& db) {
  if (has_control_character(site_tag)) return "Site tag contains a control character";
  if (site_tag_words(site_tag, db).empty()) return "Site tag is empty";
  return std::nullopt;
}

}  // namespace sweep::controller
