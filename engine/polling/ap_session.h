// engine/polling/ap_session.h: an AP's SSH session: its parameters, when a prompt-based send falls
// back to the timing-based one, and whether the device has closed the session, judged from what
// the session's SSH channel shows, so that nothing is written to the device to find out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

/// The configuration section and keys of the APs' login.
inline constexpr const char* kApSection = "AP";
inline constexpr const char* kApUserKey = "ap_user";
inline constexpr const char* kApPasswordKey = "ap_pasw";
inline constexpr const char* kApEnableKey = "ap_enable";

/// An AP session reads its output without netmiko's fast-CLI shortcuts.
inline constexpr bool kApFastCli = false;

/// "cisco_xe" when one of `fragments` occurs anywhere in the upper-cased model, else
/// "cisco_ios".
const char* ap_device_type(std::string_view upper_model, const std::vector<std::string>& fragments);

/// Whether a failed send_command gave up waiting for the prompt (its error text holds "Pattern
/// not detected"), so that the command is sent again without a prompt test.
bool needs_timing_fallback(std::string_view error_text);

/// What a session's SSH channel shows of its state; a sign the session does not expose is empty.
struct ChannelSigns {
  std::optional<bool> closed;            // the channel is closed
  std::optional<bool> eof_received;      // the device sent its end of the stream
  std::optional<bool> transport_active;  // the SSH connection under the channel is up
};

/// Whether the signs say the device closed the session: the channel is closed, the device ended
/// its stream, or the connection under it is down. Signs that are missing count as open.
bool closed_by_device(const ChannelSigns& signs);

}  // namespace sweep
