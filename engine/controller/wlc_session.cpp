// engine/controller/wlc_session.cpp: the records of the controller output file.
#include "engine/controller/wlc_session.h"

namespace sweep::controller {

std::string output_file_name(std::string_view hostname_stem) {
  return std::string(hostname_stem) + "_outputs.txt";
}

std::string run_header(std::string_view timestamp, std::string_view hostname) {
  // The first attributes of the per-AP run header, with the controller's fixed device, model and
  // version, so that one reader takes both files.
  std::string record = "<run timestamp='";
  record.append(timestamp).append("' device='eWLC' hostname='").append(hostname);
  record.append("' model='eWLC-9800' version='None'>\n");
  return record;
}

std::string command_block(std::string_view command) {
  std::string block = "\n<cmd string='";
  block.append(command).append("'>\n\t").append(command).append("\n");
  return block;
}

std::string wait_block(std::string_view seconds) {
  std::string block = "\n<cmd string='sleep_";
  block.append(seconds).append("'>\n\t[SLEEP] ").append(seconds).append(" seconds delay\n");
  return block;
}

long long progress_percent(std::size_t count, std::size_t total) {
  return static_cast<long long>(static_cast<double>(count) / static_cast<double>(total) * 100.0);
}

}  // namespace sweep::controller
