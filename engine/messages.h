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
/// The ValueError of a site-tag selection that found no AP: the controller has none at all
/// (`controller_has_aps` false), or else the tag is unknown.
std::string no_tagged_aps(bool controller_has_aps, std::string_view site_tag);
/// The ValueErrors of a site tag refused before it is typed into the controller's command line.
std::string site_tag_has_control_character();
std::string site_tag_is_empty();

// --- AP polling: sessions, commands, transfers, the poller -----------------------------------

/// "[SLEEP] Waiting <seconds>s before next command...".
std::string sleep_waiting(std::string_view seconds);
/// "[SLEEP] *** Invalid sleep value: <seconds>s. Maximum allowed is 3600s (1 hour). Command
/// skipped.".
std::string invalid_sleep_value(std::string_view seconds);
/// The line logged before each AP command: "T | ip | name | C", the address and the name padded
/// with blanks to 15 characters as format(value, "<15") does (longer values are kept whole).
std::string ap_command_line(std::string_view timestamp, std::string_view ip, std::string_view name,
                            std::string_view shown_command);
/// The runtime's TypeErrors for a value of type `type_name` that is no text: an output searched
/// for the AP's identity, what a send returns, what a channel read gives.
std::string not_searchable(std::string_view type_name);
std::string send_result_not_text(std::string_view type_name);
std::string read_not_text(std::string_view type_name);
/// "[AP] (<number>) Connecting <ip> (<name>) <model> ...".
std::string ap_connecting(std::string_view number, std::string_view ip, std::string_view name,
                          std::string_view model);
/// "[AP] <ip> SSH check slow, trying anyway...".
std::string ssh_check_slow(std::string_view ip);
/// The statuses of one AP's poll: "Success", "Cancelled", "Fail: Connection retries exhausted"
/// and "Fail: <error>".
std::string poll_succeeded();
std::string poll_cancelled();
std::string connection_retries_exhausted();
std::string poll_failed(std::string_view error);
/// "Shutdown requested" and "Command timed out": the errors that end an interactive run.
std::string shutdown_requested();
std::string command_timed_out();
/// "Session closed by the device": the error of an AP whose session the device closed.
std::string session_closed_by_device();
/// "[IMAGE DOWNLOAD] Result: <message>".
std::string interactive_result(std::string_view message);
/// "[AP] Mode=<mode> | Commands to run: <commands>".
std::string poller_mode(std::string_view mode, std::string_view commands);
/// "ApFilteredCnt=<count> -> MAX_WORKERS=<workers>".
std::string poller_workers(std::string_view count, std::string_view workers);
/// "[AP] Done. Success=<s> Fail=<f> Time=<seconds>s".
std::string poller_done(std::string_view success, std::string_view failed,
                        std::string_view seconds);
/// "[AP] shutdown requested before submitting all tasks".
std::string shutdown_before_submitting();
/// "[AP] shutdown requested during polling; stopping result handling.".
std::string shutdown_during_polling();
/// "[AP] task exception: <error>".
std::string task_exception(std::string_view error);
/// "Failed": the status reported for the row of a poll that raised.
std::string task_failed_status();

// Controller sessions and command runs (engine/controller/wlc_session_bind.cpp).

/// "Missing WLC IP in config.ini ([WLC] wlc_ip)".
std::string missing_wlc_ip();
/// "[WLC] Checking SSH port on <ip>...".
std::string wlc_checking_port(std::string_view ip);
/// "WLC <ip> unreachable on port 22".
std::string wlc_unreachable(std::string_view ip);
/// "[WLC] Connecting to <ip> ...".
std::string wlc_connecting(std::string_view ip);
/// "WLC <ip> connection failed after retries".
std::string wlc_login_failed(std::string_view ip);
/// "[WLC] Connection failed to <ip>: <error>".
std::string wlc_connection_failed(std::string_view ip, std::string_view error);
/// "[WLC] Running: <command>".
std::string wlc_running(std::string_view shown_command);
/// "[WLC] Done. Output: <path>".
std::string wlc_done(std::string_view path);

}  // namespace sweep::messages
