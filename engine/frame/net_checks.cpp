// engine/frame/net_checks.cpp: the checks made before an SSH login.
#include "engine/frame/net_checks.h"

namespace sweep {

bool is_dotted_quad(std::string_view text) {
  // The strict conversion of glibc and the BSDs (inet_pton4): no shorter forms, no hexadecimal
  // or octal parts, and a part may start with 0 only when it is 0 itself.
  int parts = 0;
  int value = 0;
  bool in_part = false;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      if (in_part && value == 0) return false;
      value = value * 10 + (ch - '0');
      if (value > 255) return false;
      if (!in_part) {
        if (++parts > 4) return false;
        in_part = true;
      }
    } else if (ch == '.' && in_part) {
      if (parts == 4) return false;
      value = 0;
      in_part = false;
    } else {
      return false;
    }
  }
  return parts == 4;
}

}  // namespace sweep
