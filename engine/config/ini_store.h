// engine/config/ini_store.h: the rules of IniStore's file: the sections and the default every store
// has, the renamed controller address key, the old flat "key: value" file with the INI sections it
// converts into, and how a save keeps the file of secrets from other users (permission bits, the
// backup of a legacy file, the temporary file that replaces the file in one step).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pyexact/text.h"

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

/// The docstring of IniStore.
extern const char* const kIniStoreDoc;

/// The steps of the store's ConfigParser that its rules take, each the parser's method of the
/// same name (set takes the value as text; rename sets the new key to the old one's value and
/// removes the old key).
struct StoreParser {
  std::function<bool(std::string_view section)> has_section;
  std::function<void(std::string_view section)> add_section;
  std::function<bool(std::string_view section, std::string_view key)> has_option;
  std::function<void(const Setting& setting)> set;
  std::function<void(const KeyRename& rename)> rename;
};

/// Adds the sections of kStoreSections that the parser lacks, in their order, and then
/// kScpPortDefault when its section lacks the key. Whether anything was added: the store then
/// saves.
bool add_missing_defaults(const StoreParser& parser);

/// Renames the key when the parser holds it under its old name. Whether it did: the store then
/// saves.
bool rename_old_key(const StoreParser& parser, const KeyRename& rename);

struct LegacySection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // in the order of the INI file
};

/// The sections WLC, AP and FTP made from a legacy file's UTF-8 text: the eleven legacy keys
/// (case-sensitive) in their fixed order, each holding the file's last value for that key, or
/// the empty text ("22" for scp_port) when the file lacks it. Other keys are dropped.
std::vector<LegacySection> convert_legacy_config(std::string_view text,
                                                 const pyexact::text::UnicodeDb& db);

/// Read and write for the owner alone.
inline constexpr unsigned kOwnerOnlyMode = 0600;

/// What get() gives for a missing key when the caller names no default.
inline constexpr std::string_view kNoDefault = "";

struct SaveModes {
  unsigned create;  // the temporary file is created with these bits, before anything is written
  unsigned final;   // and carries these when it replaces the file
};

/// The modes of a save that replaces a file with the permission bits `existing`, or creates a new
/// file (nullopt). A new file is the owner's alone; an existing one keeps its bits (the owner's
/// choice), but while the temporary fills up it is never readable by more than the owner, nor by
/// more than the existing file allows.
SaveModes save_modes(std::optional<unsigned> existing);

/// Appended to a legacy file's path, the name of the copy kept before its conversion.
inline constexpr std::string_view kLegacyBackupSuffix = ".legacy.bak";

/// The permission bits (the low twelve) of a file's `st_mode`.
unsigned permission_bits(unsigned long st_mode);

/// The temporary file beside `target` that a save fills: `target`, ".", the random `tag`, ".tmp".
std::string temporary_path(std::string_view target, std::string_view tag);
/// The random bytes of that tag (os.urandom), written in hex.
inline constexpr int kTemporaryTagBytes = 4;

}  // namespace sweep
