// engine/messages.h: every log line and fixed message of SweepCore, one function per text. The
// host shows these lines to people and tests read them, so every byte counts; the glue passes the
// text forms of its values (UTF-8, lone surrogates in their three-byte form) and sends the result
// to the log or raises it, deciding nothing itself.
#pragma once

#include <string>
#include <string_view>

namespace sweep::messages {

// --- Start-up, paths and configuration -----------------------------------------------------

/// "[ENGINE] Using data directory: " and the engine's run folder.
std::string using_data_directory(std::string_view data_dir);
/// The constructor's diagnostic lines on standard output: "DEBUG DATA DIR: " and the run folder,
/// "DEBUG BASE DIR: " and the base directory.
std::string debug_data_dir(std::string_view data_dir);
std::string debug_base_dir(std::string_view base_dir);

// --- Controller: login, inventory, selection, command runs ----------------------------------

/// The AP inventory's opening lines: "[WLC] fetch_full_ap_list() starting...", then the modes
/// that decide the flash-check narrowing.
std::string fetch_full_ap_list_starting();
std::string mode_check(std::string_view operation, std::string_view workflow);
/// "[WLC] Full AP list saved: PATH (N APs)".
std::string full_ap_list_saved(std::string_view path, std::size_t count);
/// "[WLC] filter_by_site_tag('TAG') starting...".
std::string filter_by_site_tag_starting(std::string_view site_tag);
/// The ValueError of a site-tag selection that found no AP: the controller has none at all.
std::string wlc_has_no_aps();
/// The ValueError of a site-tag selection that found no AP: the tag is unknown.
std::string unknown_site_tag(std::string_view site_tag);
/// The ValueErrors of a site tag refused before it is typed into the controller's command line.
std::string site_tag_has_control_character();
std::string site_tag_is_empty();

// --- AP polling: sessions, commands, transfers, the poller -----------------------------------

}  // namespace sweep::messages
