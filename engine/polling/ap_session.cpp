// engine/polling/ap_session.cpp: the netmiko device type of an AP and the send fallback.
#include "engine/polling/ap_session.h"

namespace sweep {

const char* ap_device_type(std::string_view upper_model,
                           const std::vector<std::string>& fragments) {
  for (const std::string& fragment : fragments) {
    if (upper_model.find(fragment) != std::string_view::npos) return "cisco_xe";
  }
  return "cisco_ios";
}

bool needs_timing_fallback(std::string_view error_text) {
  return error_text.find("Pattern not detected") != std::string_view::npos;
}

}  // namespace sweep
