// engine/config/ini_store.h: the rules of IniStore's file: the sections and the default every store
// has, the renamed controller address key, and the old flat "key: value" file with the INI
// sections it converts into.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pyglue/text.h"

namespace sweep {

/// The sections every store has, in the order in which they are added to a file that lacks them.
inline constexpr std::array<std::string_view, 3> kStoreSections = {"WLC", "AP", "FTP"};

struct Setting {
  std::string_view section, key, value;
};

/// The one default: added when its section lacks the key.
inline constexpr Setting kScpPortDefault = {"FTP", "scp_port", "22"};

struct KeyRename {
  std::string_view section, old_key, new_key;
};

/// The old name of the controller address key, renamed when a store opens a file that holds it.
inline constexpr KeyRename kControllerAddressRename = {"WLC", "wlcipaddr", "wlc_ip"};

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
