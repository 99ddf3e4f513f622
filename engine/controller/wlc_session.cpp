// engine/controller/wlc_session.cpp: the run header and the output file name of a controller's
// command run.
#include "engine/controller/wlc_session.h"

#include "engine/command_list/command_list.h"

namespace sweep::controller {

std::string controller_run_header(std::string_view timestamp, std::string_view hostname) {
  // The first attributes of the per-AP run header, with the controller's fixed device, model and
  // version, so that one reader takes both files.
  return command_list::run_header({timestamp, "eWLC", hostname, "eWLC-9800", "None"});
}

std::string controller_output_file_name(std::string_view hostname_stem) {
  return std::string(hostname_stem) + "_outputs.txt";
}

}  // namespace sweep::controller
