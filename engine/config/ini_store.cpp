// engine/config/ini_store.cpp: the rules of IniStore's file.
#include "engine/config/ini_store.h"

#include <map>

namespace sweep {
namespace {

using Settings = std::map<std::string, std::string, std::less<>>;

/// Lines as a text file yields them: only "\n", "\r\n" and "\r" end a line (unlike
/// str.splitlines(), form feeds and the other separators stay inside the line).
template <typename Visit>
void for_each_file_line(std::string_view text, Visit&& visit) {
  // The loop stops once start reaches the end, so a final line break yields no extra empty line:
  // "a\r\n\r\nb\n" visits "a", "" and "b".
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    visit(text.substr(start, end - start));
    // compare() clamps its range to the text, so a "\r" as the last character compares unequal and
    // advances by one.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

Settings read_settings(std::string_view text, const pyexact::text::UnicodeDb& db) {
  Settings settings;
  for_each_file_line(text, [&](std::string_view raw) {
    std::string_view line = pyexact::text::strip(raw, db);
    // Tested after stripping, so an indented "#" line is skipped too.
    if (line.empty() || line.front() == '#') return;
    // A colon wins over an earlier "=": "a=b:c" gives the key "a=b".
    std::size_t cut = line.find(':');
    if (cut == std::string_view::npos) cut = line.find('=');
    if (cut == std::string_view::npos) return;
    std::string key(pyexact::text::strip(line.substr(0, cut), db));
    // Assignment lets a repeated key's last line win, where emplace() would keep the first. Only
    // the first colon splits: "ftp_path: a:b" stores "a:b".
    settings[key] = std::string(pyexact::text::strip(line.substr(cut + 1), db));
  });
  return settings;
}

}  // namespace

const char* const kIniStoreDoc =
    "\n"
    "    Backward compatible config loader.\n"
    "\n"
    "    Supports:\n"
    "      1) INI sections: [WLC], [AP], [FTP]\n"
    "      2) Legacy 'key: value' flat file (auto-converted)\n"
    "    ";

bool add_missing_defaults(const StoreParser& parser) {
  bool added = false;
  for (std::string_view section : kStoreSections) {
    // ConfigParser's add_section() raises on a section that exists, hence the test first.
    if (parser.has_section(section)) continue;
    parser.add_section(section);
    added = true;
  }
  // Asked after the sections are added: the key may come from the parser's DEFAULT section.
  if (!parser.has_option(kScpPortDefault.section, kScpPortDefault.key)) {
    parser.set(kScpPortDefault);
    added = true;
  }
  return added;
}

bool rename_old_key(const StoreParser& parser, const KeyRename& rename) {
  // Without this test the rename would read a missing option and fail; it also makes a second call
  // return false, so nothing is saved again.
  if (!parser.has_option(rename.section, rename.old_key)) return false;
  parser.rename(rename);
  return true;
}

std::vector<LegacySection> convert_legacy_config(std::string_view text,
                                                 const pyexact::text::UnicodeDb& db) {
  const Settings settings = read_settings(text, db);
  // The fallback serves only an absent key: a line "scp_port:" gives the empty text, not "22".
  // Both strings are copied, as settings ends with this call.
  auto value = [&](std::string_view key, std::string_view fallback = "") {
    auto found = settings.find(key);
    return std::make_pair(std::string(key),
                          found == settings.end() ? std::string(fallback) : found->second);
  };
  // Bound by position: reordering kStoreSections would put these entries under the wrong section
  // names.
  const auto& [wlc, ap, ftp] = kStoreSections;
  return {
      {std::string(wlc), {value("WlcIpaddr"), value("wlc_user"), value("wlc_pasw")}},
      {std::string(ap), {value("ap_user"), value("ap_pasw"), value("ap_enable")}},
      {std::string(ftp),
       {value("ftp_addr"), value("ftp_path"), value("ftp_user"), value("ftp_pasw"),
        value(kScpPortDefault.key, kScpPortDefault.value)}},
  };
}

SaveModes save_modes(std::optional<unsigned> existing) {
  if (!existing) return {kOwnerOnlyMode, kOwnerOnlyMode};
  // 0644 gives create 0600 and final 0644; 0400 gives 0400 for both, since the mask only removes
  // bits.
  return {*existing & kOwnerOnlyMode, *existing};
}

// Drops the file type bits: 0100644 becomes 0644.
unsigned permission_bits(unsigned long st_mode) { return st_mode & 07777u; }

// The suffix goes after the whole path, so the file stays in the target's folder, and thus
// normally on its file system, as an atomic rename needs.
std::string temporary_path(std::string_view target, std::string_view tag) {
  return std::string(target) + "." + std::string(tag) + ".tmp";
}

}  // namespace sweep
