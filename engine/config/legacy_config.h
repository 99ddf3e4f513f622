// engine/config/legacy_config.h: the old flat "key: value" configuration file and the INI
// sections it converts into.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pyglue/text.h"

namespace sweep {

struct LegacySection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // in the order of the INI file
};

/// The sections WLC, AP and FTP made from a legacy file's UTF-8 text: the eleven legacy keys
/// (case-sensitive) in their fixed order, each holding the file's last value for that key, or
/// the empty text ("22" for scp_port) when the file lacks it. Other keys are dropped.
std::vector<LegacySection> convert_legacy_config(std::string_view text,
                                                 const pyglue::text::UnicodeDb& db);

}  // namespace sweep
