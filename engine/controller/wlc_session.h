// engine/controller/wlc_session.h: the records of the controller output file and the progress of
// a controller command run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sweep::controller {

/// The output file name of a controller: its safe hostname stem followed by "_outputs.txt".
std::string output_file_name(std::string_view hostname_stem);

/// The run header of one command run, the hostname as the controller gave it:
/// "<run timestamp='T' device='eWLC' hostname='H' model='eWLC-9800' version='None'>\n".
std::string run_header(std::string_view timestamp, std::string_view hostname);

/// "\n<cmd string='C'>\n\tC\n", with C the command as sent.
std::string command_block(std::string_view command);

/// "\n<cmd string='sleep_N'>\n\t[SLEEP] N seconds delay\n", N in decimal.
std::string wait_block(std::string_view seconds);

/// int(count / total * 100) in double precision, the division first: the 29th of 50 gives 57.
/// Precondition: 0 < count <= total.
long long progress_percent(std::size_t count, std::size_t total);

}  // namespace sweep::controller
