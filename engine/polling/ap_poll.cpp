// engine/polling/ap_poll.cpp: the poll of one AP: its model update and its log file's name.
#include "engine/polling/ap_poll.h"

namespace sweep {

bool takes_model_number(std::string_view upper_model) { return upper_model != kUnknown; }

std::string log_file_name(std::string_view device, std::string_view safe_name, bool drive_letters) {
  std::string label(device);
  for (char& c : label) {
    if (c == '/' || c == '\\' || c == '\0' || (drive_letters && c == ':')) c = '_';
  }
  return label.append("_").append(safe_name).append(".log");
}

bool has_drive_letters(std::string_view os_name) { return os_name == "nt"; }

}  // namespace sweep
