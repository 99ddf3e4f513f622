// engine/polling/ap_session.cpp: an AP's SSH session: its device type, the send fallback and the
// closed-session test.
#include "engine/polling/ap_session.h"

#include "engine/frame/model_fragments.h"

namespace sweep {

const char* ap_device_type(std::string_view upper_model,
                           const std::vector<std::string>& fragments) {
  return matches_any_fragment(upper_model, fragments) ? "cisco_xe" : "cisco_ios";
}

bool needs_timing_fallback(std::string_view error_text) {
  return error_text.find("Pattern not detected") != std::string_view::npos;
}

bool closed_by_device(const ChannelSigns& signs) {
  return signs.closed.value_or(false) || signs.eof_received.value_or(false) ||
         !signs.transport_active.value_or(true);
}

}  // namespace sweep
