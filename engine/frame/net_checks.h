// engine/frame/net_checks.h: the checks made before an SSH login: a plain dotted-quad IPv4 address.
#pragma once

#include <string_view>

namespace sweep {

/// Whether `text` is an IPv4 address as inet_pton(AF_INET) accepts it: exactly four decimal
/// parts of 0 to 255 without leading zeros, joined by single dots, with nothing around them.
bool is_dotted_quad(std::string_view text);

/// ssh_port_open's defaults: the SSH port, and the seconds a connection attempt may take.
inline constexpr int kSshPort = 22;
inline constexpr int kPortOpenTimeout = 5;

}  // namespace sweep
