// engine/polling/ap_log.cpp: the per-AP log file's name and the pieces of its run records.
#include "engine/polling/ap_log.h"

#include "pyglue/text.h"

namespace sweep {
namespace {

/// `text` left-aligned in a field of `width` characters (code points, as str counts them).
std::string padded(std::string_view text, std::size_t width) {
  // Counts characters, not bytes: next_code_point() moves pos, and the loop step only counts. A
  // two-byte "é" takes one place in the field, where text.size() would leave the column one blank
  // short.
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); ++length) pyglue::text::next_code_point(text, pos);
  std::string field(text);
  // The sizes are unsigned, so without this test a text longer than the field would make width -
  // length wrap to a huge count.
  if (length < width) field.append(width - length, ' ');
  return field;
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

}  // namespace

std::string run_header(const RunHeader& h) {
  return concat({"<run timestamp='", h.timestamp, "' device='", h.device, "' hostname='",
                 h.hostname, "' model='", h.model, "' version='", h.version, "' Ip='", h.ip,
                 "' SN='", h.serial, "'>\n"});
}

std::string wait_block(std::string_view seconds) {
  // The value appears twice: "30" gives both "sleep_30" and "30 seconds delay".
  return concat({"\n<cmd string='sleep_", seconds, "'>\n\t[SLEEP] ", seconds, " seconds delay\n"});
}

std::string command_header(std::string_view shown_command) {
  return concat({"\n<cmd string='", shown_command, "'>\n\t", shown_command, "\n"});
}

std::string transfer_result_piece(std::string_view result) {
  return concat({"\n[IMAGE DOWNLOAD] Result: ", result, "\n"});
}

// The line feed is added even when the output already ends with one, and empty output still gives
// a blank line.
std::string output_piece(std::string_view output) { return concat({output, "\n"}); }

std::string log_file_name(std::string_view device, std::string_view safe_name, bool drive_letters) {
  std::string label(device);
  // Going byte by byte cannot split a character, since every byte of a multi-byte UTF-8 sequence
  // is above the ASCII range. "sw/1" with "AP-7" gives "sw_1_AP-7.log"; safe_name itself is used
  // unchanged.
  for (char& c : label) {
    if (c == '/' || c == '\\' || c == '\0' || (drive_letters && c == ':')) c = '_';
  }
  return concat({label, "_", safe_name, ".log"});
}

std::string command_log_line(std::string_view timestamp, std::string_view ip, std::string_view name,
                             std::string_view shown_command) {
  return concat({timestamp, " | ", padded(ip, 15), " | ", padded(name, 15), " | ", shown_command});
}

}  // namespace sweep
