// engine/controller/inventory.cpp: the AP inventory's list file line.
#include "engine/controller/inventory.h"

namespace sweep::controller {

std::string full_list_line(std::string_view ip, std::string_view model, std::string_view name) {
  std::string line(ip);
  line.append(" ").append(model).append(" ").append(name).append("\n");
  return line;
}

}  // namespace sweep::controller
