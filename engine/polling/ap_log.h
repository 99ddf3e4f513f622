// engine/polling/ap_log.h: the per-AP log file: its name, and the pieces of a run record (run
// header, wait block, command header, transfer result, command output) that the per-AP poll
// appends one by one. The flash analysis reads these files, so every byte counts.
#pragma once

#include <string>
#include <string_view>

namespace sweep {

/// The fields of the run header, each as its text form.
struct RunHeader {
  std::string_view timestamp;  // datetime.isoformat() of the local time
  std::string_view device;
  std::string_view hostname;  // the AP name as given
  std::string_view model;
  std::string_view version;
  std::string_view ip;
  std::string_view serial;
};

/// "<run timestamp='T' device='D' hostname='H' model='M' version='V' Ip='I' SN='S'>\n".
std::string run_header(const RunHeader& header);
/// "\n<cmd string='sleep_N'>\n\t[SLEEP] N seconds delay\n".
std::string wait_block(std::string_view seconds);
/// "\n<cmd string='C'>\n\tC\n", with C the command as logs show it.
std::string command_header(std::string_view shown_command);
/// "\n[IMAGE DOWNLOAD] Result: R\n".
std::string transfer_result_piece(std::string_view result);
/// The command output followed by a line feed.
std::string output_piece(std::string_view output);

/// The log file name: the device label, "_", the AP's safe name stem and ".log". Path
/// separators ("/", "\") and NUL in the label become "_", and so does ":" where paths have drive
/// letters, so no label leads outside the run folder.
std::string log_file_name(std::string_view device, std::string_view safe_name, bool drive_letters);

/// The line logged before each AP command: "T | ip | name | C", the address and the name padded
/// with blanks to 15 characters as format(value, "<15") does (longer values are kept whole).
std::string command_log_line(std::string_view timestamp, std::string_view ip, std::string_view name,
                             std::string_view shown_command);

}  // namespace sweep
