// engine/polling/ap_session.cpp: the netmiko device type of an AP and the send fallback.
#include "engine/polling/ap_session.h"

#include "engine/frame/ap_rows.h"

namespace sweep {

const char* ap_device_type(std::string_view upper_model,
                           const std::vector<std::string>& fragments) {
  return matches_any_fragment(upper_model, fragments) ? "cisco_xe" : "cisco_ios";
}

bool needs_timing_fallback(std::string_view error_text) {
  return error_text.find("Pattern not detected") != std::string_view::npos;
}

}  // namespace sweep
