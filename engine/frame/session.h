// engine/frame/session.h: the SSH session a command list runs on, as the AP polls and the
// controller runs open it: netmiko's keywords in the order they are passed, the login attempts,
// and the signs that the device closed it.
#pragma once

#include <optional>
#include <vector>

namespace sweep::session {

/// Whose session is opened: the two differ only in the keywords they pass.
enum class Peer { ap, controller };

/// Where the value of a keyword comes from: the peer's device type, address and login (read by
/// the caller), a fixed number of seconds, or the fixed fast-CLI flag.
enum class Source { device_type, host, username, password, secret, seconds, fast_cli };

/// One keyword argument of the session factory.
struct Keyword {
  const char* name;
  Source source;
  int seconds;   // the value of a Source::seconds keyword
  bool ap_only;  // passed by the AP polls only
};

/// The session factory's keyword arguments, in the order they are passed: the AP polls pass
/// them all, the controller runs all but the enable secret and the fast-CLI flag.
inline constexpr Keyword kKeywords[] = {
    {"device_type", Source::device_type, 0, false},
    {"host", Source::host, 0, false},
    {"username", Source::username, 0, false},
    {"password", Source::password, 0, false},
    {"secret", Source::secret, 0, true},
    {"timeout", Source::seconds, 60, false},
    {"conn_timeout", Source::seconds, 30, false},
    {"banner_timeout", Source::seconds, 30, false},
    {"auth_timeout", Source::seconds, 30, false},
    {"fast_cli", Source::fast_cli, 0, true},
};

/// An AP session reads its output without netmiko's fast-CLI shortcuts.
inline constexpr bool kApFastCli = false;

/// The keywords `peer` passes, in kKeywords' order.
std::vector<Keyword> keywords_of(Peer peer);

/// The session is logged into with at most three attempts, each failure followed by a pause of
/// 3 seconds (the last one included).
inline constexpr int kLoginAttempts = 3;
inline constexpr int kLoginPauseSeconds = 3;

/// Whether a failed login is followed by another attempt, `attempts_made` having failed.
bool login_again(int attempts_made);

/// What a session's SSH channel shows of its state; a sign the session does not expose is empty.
struct ChannelSigns {
  std::optional<bool> closed;            // the channel is closed
  std::optional<bool> eof_received;      // the device sent its end of the stream
  std::optional<bool> transport_active;  // the SSH connection under the channel is up
};

/// Whether the signs say the device closed the session: the channel is closed, the device ended
/// its stream, or the connection under it is down. Signs that are missing count as open.
bool closed_by_device(const ChannelSigns& signs);

}  // namespace sweep::session
