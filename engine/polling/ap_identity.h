// engine/polling/ap_identity.h: what identifies an AP in the output of "show inventory" and
// "show version". Each search gives what the runtime's re.search gives for its pattern (first
// match anywhere, \s and \S on Unicode whitespace), or nothing.
#pragma once

#include <optional>
#include <string_view>

#include "pyglue/text.h"

namespace sweep {

/// Group 1 of SN:\s*([A-Za-z0-9]+) in "show inventory".
std::optional<std::string_view> find_serial_number(std::string_view inventory,
                                                   const pyglue::text::UnicodeDb& db);

/// Group 1 of PID:\s*([A-Za-z0-9\-]+) in "show inventory" (it holds no blanks to trim).
std::optional<std::string_view> find_inventory_model(std::string_view inventory,
                                                     const pyglue::text::UnicodeDb& db);

/// Group 1 of "AP Running Image\s*:\s*(.*)" in "show version", trimmed.
std::optional<std::string_view> find_running_image(std::string_view version,
                                                   const pyglue::text::UnicodeDb& db);

/// Group 1 of [Mm]odel\s+[Nn]umber\s*:\s*(\S+) in "show version".
std::optional<std::string_view> find_model_number(std::string_view version,
                                                  const pyglue::text::UnicodeDb& db);

}  // namespace sweep
