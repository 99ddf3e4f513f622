// engine/controller/wlc_session.h: the controller session and its command runs: the login's
// parameters and attempts, the commands the engine sends itself, the output file's name and its
// run header. The command and wait blocks are those of every command list
// (engine/command_list/command_list.h).
#pragma once

#include <string>
#include <string_view>

namespace sweep::controller {

/// The configuration section and keys of the controller's address and login.
inline constexpr const char* kSection = "WLC";
inline constexpr const char* kAddressKey = "wlc_ip";
inline constexpr const char* kUserKey = "wlc_user";
inline constexpr const char* kPasswordKey = "wlc_pasw";

/// The session's device type; besides it only the host, the login and the timeouts of every
/// command-list session are passed.
inline constexpr const char* kDeviceType = "cisco_ios";

/// Paging off after the login, and the command whose output names the controller (read within
/// 60 seconds).
inline constexpr const char* kPagingOff = "term len 0";
inline constexpr const char* kUptimeCommand = "show version | i uptime is";
inline constexpr int kUptimeReadTimeout = 60;

/// The output file name of a controller: its safe hostname stem followed by "_outputs.txt".
std::string output_file_name(std::string_view hostname_stem);

/// The run header of one command run, the hostname as the controller gave it:
/// "<run timestamp='T' device='eWLC' hostname='H' model='eWLC-9800' version='None'>\n".
std::string wlc_run_header(std::string_view timestamp, std::string_view hostname);

}  // namespace sweep::controller
