// engine/controller/wlc_session.cpp: the controller output file: its name and its run header.
#include "engine/controller/wlc_session.h"

namespace sweep::controller {

std::string output_file_name(std::string_view hostname_stem) {
  return std::string(hostname_stem) + "_outputs.txt";
}

std::string wlc_run_header(std::string_view timestamp, std::string_view hostname) {
  // The first attributes of the per-AP run header, with the controller's fixed device, model and
  // version, so that one reader takes both files.
  std::string record = "<run timestamp='";
  record.append(timestamp).append("' device='eWLC' hostname='").append(hostname);
  record.append("' model='eWLC-9800' version='None'>\n");
  return record;
}

}  // namespace sweep::controller
