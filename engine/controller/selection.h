// engine/controller/selection.h: the AP selection's list file line, the model numbers of a model
// group label and the checks of a site tag.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pyglue/text.h"

namespace sweep::controller {

/// One line of "ap_ip_list.txt": "IP MODEL\n", or "IP MODEL TAG\n" for a row with a site tag.
std::string filtered_list_line(std::string_view ip, std::string_view model,
                               std::optional<std::string_view> site_tag);

/// The model numbers of a group label: every run of four decimal digits, left to right and
/// without overlap, as re.findall(r"\d{4}", label) gives them (Unicode digits included).
std::vector<std::string_view> model_numbers(std::string_view label,
                                            const pyglue::text::UnicodeDb& db);

/// Whether the text holds a control character (category Cc: U+0000-U+001F and U+007F-U+009F),
/// which typed into the controller's command line would end the command or start another.
bool has_control_character(std::string_view text);

/// Why a site tag cannot be the filter of the controller's tag summary, as the message of the
/// error that refuses it, or nullopt when it can: a control character, or no word at all (empty
/// or only whitespace), which would select every AP of the controller.
std::optional<std::string_view> site_tag_refusal(std::string_view site_tag,
                                                 const pyglue::text::UnicodeDb& db);

}  // namespace sweep::controller
