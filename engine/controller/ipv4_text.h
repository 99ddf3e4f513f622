// engine/controller/ipv4_text.h: the strict dotted-quad test by which the controller parsers find
// the address column.
#pragma once

#include <string_view>

namespace sweep::controller {

/// Whether `s` is exactly four decimal numbers 0-255 joined by single dots, as the strict IPv4
/// text conversion of the socket layer (inet_pton, AF_INET) accepts it: ASCII digits only, nothing
/// around the quad, and no leading zero in a part of two or more digits.
bool is_dotted_quad(std::string_view s);

}  // namespace sweep::controller
