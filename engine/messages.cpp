// engine/messages.cpp: the texts of engine/messages.h.
#include "engine/messages.h"

#include <initializer_list>

#include "pyexact/text.h"

namespace sweep::messages {

// --- Start-up, paths and configuration -----------------------------------------------------

std::string using_data_directory(std::string_view data_dir) {
  // A string_view does not turn into a std::string by itself, so the explicit copy is what lets +
  // join it to the literal. The result owns its bytes and may outlive the caller's buffer.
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
  // Both values go in unquoted, so an empty workflow leaves the line ending in "workflow=".
  return "[MODE CHECK] operation=" + std::string(operation) + " workflow=" + std::string(workflow);
}

std::string full_ap_list_saved(std::string_view path, std::size_t count) {
  // The count arrives as a number here, not as text, and std::to_string writes bare digits: 1200
  // gives "(1200 APs)", and 1 gives "(1 APs)".
  return "[WLC] Full AP list saved: " + std::string(path) + " (" + std::to_string(count) + " APs)";
}

std::string filter_by_site_tag_starting(std::string_view site_tag) {
  return "[WLC] filter_by_site_tag('" + std::string(site_tag) + "') starting...";
}

std::string no_tagged_aps(bool controller_has_aps, std::string_view site_tag) {
  // The empty controller is tested first, so site_tag has no effect on the text in that case. The
  // tag is quoted only when there were APs to select from.
  if (!controller_has_aps) return "WLC has no APs (show ap summary returned 0 rows).";
  return "'" + std::string(site_tag) + "' Site Tag Name Does not exists";
}

std::string site_tag_has_control_character() { return "Site tag contains a control character"; }

std::string site_tag_is_empty() { return "Site tag is empty"; }

// --- AP polling: sessions, commands, transfers, the poller -----------------------------------

namespace {

using pyexact::text::ljust;

// Appends the pieces in order with nothing between them, so each blank, bracket and unit has to
// stand in a literal. The views need to stay valid only until the call returns, which lets callers
// pass temporaries such as a padded field.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

}  // namespace

std::string sleep_waiting(std::string_view seconds) {
  return join({"[SLEEP] Waiting ", seconds, "s before next command..."});
}

std::string invalid_sleep_value(std::string_view seconds) {
  // The limit is part of the fixed text and is not tested here; if the accepted maximum changes,
  // this wording has to change with it.
  return join({"[SLEEP] *** Invalid sleep value: ", seconds,
               "s. Maximum allowed is 3600s (1 hour). Command skipped."});
}

std::string ap_command_line(std::string_view timestamp, std::string_view ip, std::string_view name,
                            std::string_view shown_command) {
  return join({timestamp, " | ", ljust(ip, 15), " | ", ljust(name, 15), " | ", shown_command});
}

std::string not_searchable(std::string_view type_name) {
  return join({"expected string or bytes-like object, got '", type_name, "'"});
}

std::string send_result_not_text(std::string_view type_name) {
  // The method's name is spelled out in the text, so renaming _ap_send_command means editing it
  // here too.
  return join({"SweepCore._ap_send_command() must return str, not ", type_name});
}

std::string read_not_text(std::string_view type_name) {
  // The quotes around the type are double here and single in not_searchable(), because each text
  // follows the wording of a different Python error.
  return join({"can only concatenate str (not \"", type_name, "\") to str"});
}

std::string ap_connecting(std::string_view number, std::string_view ip, std::string_view name,
                          std::string_view model) {
  // The blanks around the model belong to the literals, so an empty model still leaves two blanks
  // before the dots.
  return join({"[AP] (", number, ") Connecting ", ip, " (", name, ") ", model, " ..."});
}

std::string ssh_check_slow(std::string_view ip) {
  return join({"[AP] ", ip, " SSH check slow, trying anyway..."});
}

std::string poll_succeeded() { return "Success"; }
std::string poll_cancelled() { return "Cancelled"; }
std::string connection_retries_exhausted() { return "Fail: Connection retries exhausted"; }
// Shares its "Fail: " prefix with connection_retries_exhausted(), so one prefix test covers both;
// "Cancelled" and the "Failed" of task_failed_status() do not match it.
std::string poll_failed(std::string_view error) { return join({"Fail: ", error}); }

std::string shutdown_requested() { return "Shutdown requested"; }
std::string command_timed_out() { return "Command timed out"; }
std::string session_closed_by_device() { return "Session closed by the device"; }

std::string interactive_result(std::string_view message) {
  return join({"[IMAGE DOWNLOAD] Result: ", message});
}

std::string poller_mode(std::string_view mode, std::string_view commands) {
  return join({"[AP] Mode=", mode, " | Commands to run: ", commands});
}

std::string poller_workers(std::string_view count, std::string_view workers) {
  return join({"ApFilteredCnt=", count, " -> MAX_WORKERS=", workers});
}

std::string poller_done(std::string_view success, std::string_view failed,
                        std::string_view seconds) {
  // The elapsed time comes in as text, so any rounding has happened before the call: "12.5" gives
  // "Time=12.5s".
  return join({"[AP] Done. Success=", success, " Fail=", failed, " Time=", seconds, "s"});
}

std::string shutdown_before_submitting() {
  return "[AP] shutdown requested before submitting all tasks";
}

std::string shutdown_during_polling() {
  // This line ends with a full stop and shutdown_before_submitting() does not; keep both as they
  // are, since the exact bytes matter.
  return "[AP] shutdown requested during polling; stopping result handling.";
}

std::string task_exception(std::string_view error) {
  // The error text is added unchanged, so an error of several lines gives a log entry of several
  // lines.
  return join({"[AP] task exception: ", error});
}

std::string task_failed_status() { return "Failed"; }

// Controller sessions and command runs (engine/controller/wlc_session_bind.cpp).

std::string missing_wlc_ip() { return "Missing WLC IP in config.ini ([WLC] wlc_ip)"; }

std::string wlc_checking_port(std::string_view ip) {
  return join({"[WLC] Checking SSH port on ", ip, "..."});
}

std::string wlc_unreachable(std::string_view ip) {
  // The port is fixed text, not a parameter, so it has to be kept in step with the port that is
  // really checked.
  return join({"WLC ", ip, " unreachable on port 22"});
}

std::string wlc_connecting(std::string_view ip) {
  return join({"[WLC] Connecting to ", ip, " ..."});
}

std::string wlc_login_failed(std::string_view ip) {
  return join({"WLC ", ip, " connection failed after retries"});
}

std::string wlc_connection_failed(std::string_view ip, std::string_view error) {
  return join({"[WLC] Connection failed to ", ip, ": ", error});
}

std::string wlc_running(std::string_view shown_command) {
  return join({"[WLC] Running: ", shown_command});
}

std::string wlc_done(std::string_view path) { return join({"[WLC] Done. Output: ", path}); }

}  // namespace sweep::messages
