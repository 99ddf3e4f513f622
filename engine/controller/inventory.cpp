// engine/controller/inventory.cpp: the AP inventory's list file line and its model test.
#include "engine/controller/inventory.h"

namespace sweep::controller {

std::string full_list_line(std::string_view ip, std::string_view model, std::string_view name) {
  std::string line(ip);
  line.append(" ").append(model).append(" ").append(name).append("\n");
  return line;
}

bool has_any_fragment(std::string_view upper_model, const std::vector<std::string>& fragments) {
  for (const std::string& fragment : fragments) {
    if (upper_model.find(fragment) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace sweep::controller
