// engine/messages.cpp: the texts of engine/messages.h.
#include "engine/messages.h"

namespace sweep::messages {

// --- Start-up, paths and configuration -----------------------------------------------------

std::string using_data_directory(std::string_view data_dir) {
  return "[ENGINE] Using data directory: " + std::string(data_dir);
}

std::string debug_data_dir(std::string_view data_dir) {
  return "DEBUG DATA DIR: " + std::string(data_dir);
}

std::string debug_base_dir(std::string_view base_dir) {
  return "DEBUG BASE DIR: " + std::string(base_dir);
}

// --- Controller: login, inventory, selection, command runs ----------------------------------

std::string fetch_full_ap_list_starting() { return "[WLC] fetch_full_ap_list() starting..."; }

std::string mode_check(std::string_view operation, std::string_view workflow) {
  return "[MODE CHECK] operation=" + std::string(operation) + " workflow=" + std::string(workflow);
}

std::string full_ap_list_saved(std::string_view path, std::size_t count) {
  return "[WLC] Full AP list saved: " + std::string(path) + " (" + std::to_string(count) + " APs)";
}

std::string filter_by_site_tag_starting(std::string_view site_tag) {
  return "[WLC] filter_by_site_tag('" + std::string(site_tag) + "') starting...";
}

std::string wlc_has_no_aps() { return "WLC has no APs (show ap summary returned 0 rows)."; }

std::string unknown_site_tag(std::string_view site_tag) {
  return "'" + std::string(site_tag) + "' Site Tag Name Does not exists";
}

std::string site_tag_has_control_character() { return "Site tag contains a control character"; }

std::string site_tag_is_empty() { return "Site tag is empty"; }

// --- AP polling: sessions, commands, transfers, the poller -----------------------------------

}  // namespace sweep::messages
