// engine/controller/wlc_session.h: the controller output file: its name and its run header. The
// command and wait blocks are those of the per-AP logs (engine/polling/ap_log.h).
#pragma once

#include <string>
#include <string_view>

namespace sweep::controller {

/// The output file name of a controller: its safe hostname stem followed by "_outputs.txt".
std::string output_file_name(std::string_view hostname_stem);

/// The run header of one command run, the hostname as the controller gave it:
/// "<run timestamp='T' device='eWLC' hostname='H' model='eWLC-9800' version='None'>\n".
std::string wlc_run_header(std::string_view timestamp, std::string_view hostname);

}  // namespace sweep::controller
