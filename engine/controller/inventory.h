// engine/controller/inventory.h: the AP inventory's list file line.
#pragma once

#include <string>
#include <string_view>

namespace sweep::controller {

/// One line of "ap_ip_list_all.txt": "IP MODEL NAME\n".
std::string full_list_line(std::string_view ip, std::string_view model, std::string_view name);

}  // namespace sweep::controller
