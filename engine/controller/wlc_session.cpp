// engine/controller/wlc_session.cpp: the controller session and its command runs.
#include "engine/controller/wlc_session.h"

#include "engine/command_list/command_list.h"

namespace sweep::controller {

std::string output_file_name(std::string_view hostname_stem) {
  return std::string(hostname_stem) + "_outputs.txt";
}

std::string wlc_run_header(std::string_view timestamp, std::string_view hostname) {
  // The first attributes of the per-AP run header, with the controller's fixed device, model and
  // version, so that one reader takes both files.
  return command_list::run_header({timestamp, "eWLC", hostname, "eWLC-9800", "None"});
}

}  // namespace sweep::controller
