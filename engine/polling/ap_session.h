// engine/polling/ap_session.h: the netmiko device type of an AP, and when a prompt-based send
// falls back to the timing-based one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sweep {

/// "cisco_xe" when one of `fragments` occurs anywhere in the upper-cased model, else
/// "cisco_ios".
const char* ap_device_type(std::string_view upper_model, const std::vector<std::string>& fragments);

/// Whether a failed send_command gave up waiting for the prompt (its error text holds "Pattern
/// not detected"), so that the command is sent again without a prompt test.
bool needs_timing_fallback(std::string_view error_text);

}  // namespace sweep
