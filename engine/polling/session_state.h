// engine/polling/session_state.h: whether the device has closed an AP session, judged from what
// the session's SSH channel shows, so that nothing is written to the device to find out.
#pragma once

#include <optional>
#include <string_view>

namespace sweep {

/// The error text of an AP whose session the device closed.
inline constexpr std::string_view kSessionClosedMessage = "Session closed by the device";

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
