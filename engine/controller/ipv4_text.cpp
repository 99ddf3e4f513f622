// engine/controller/ipv4_text.cpp: the strict dotted-quad test.
#include "engine/controller/ipv4_text.h"

namespace sweep::controller {

bool is_dotted_quad(std::string_view s) {
  // The state machine of inet_pton4 (glibc resolv/inet_pton.c), which the runtime's
  // socket.inet_pton(AF_INET, ...) calls on this platform.
  int parts = 0;
  int value = 0;
  bool in_part = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (in_part && value == 0) return false;  // a leading zero
      value = value * 10 + (c - '0');
      if (value > 255) return false;
      if (!in_part) {
        if (++parts > 4) return false;
        in_part = true;
      }
    } else if (c == '.' && in_part) {
      if (parts == 4) return false;
      value = 0;
      in_part = false;
    } else {
      return false;
    }
  }
  return parts == 4 && in_part;
}

}  // namespace sweep::controller
