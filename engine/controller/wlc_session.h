// engine/controller/wlc_session.h: the controller's session and command runs: the settings of
// its address and login, its device type, paging off after the login, and the run header and
// name of its output file (the command whose output names it is kUptimeQuery, wlc_parse.h).
#pragma once

#include <string>
#include <string_view>

namespace sweep::controller {

/// The configuration section and keys of the controller's address and login, and what an
/// address or login that is not configured reads as.
inline constexpr const char* kSection = "WLC";
inline constexpr const char* kAddressKey = "wlc_ip";
inline constexpr const char* kUserKey = "wlc_user";
inline constexpr const char* kPasswordKey = "wlc_pasw";
inline constexpr const char* kMissingSetting = "";

/// The controller's device type; besides it only the host, the login and the session timeouts
/// are passed (session::Peer::controller).
inline constexpr const char* kDeviceType = "cisco_ios";
/// Paging off, typed after the login.
inline constexpr const char* kPagingOff = "term len 0";

/// The run header of a controller's command run, the hostname as the controller gave it:
/// "<run timestamp='T' device='eWLC' hostname='H' model='eWLC-9800' version='None'>\n".
std::string controller_run_header(std::string_view timestamp, std::string_view hostname);
/// The output file name of a controller: its safe hostname stem followed by "_outputs.txt".
std::string controller_output_file_name(std::string_view hostname_stem);

}  // namespace sweep::controller
