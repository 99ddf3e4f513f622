// engine/controller/inventory.h: the AP inventory's list file line and its flash-check model test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sweep::controller {

/// One line of "ap_ip_list_all.txt": "IP MODEL NAME\n".
std::string full_list_line(std::string_view ip, std::string_view model, std::string_view name);

/// Whether the upper-cased model holds one of the model-number fragments anywhere.
bool has_any_fragment(std::string_view upper_model, const std::vector<std::string>& fragments);

}  // namespace sweep::controller
