// engine/config/secret_keys.cpp: which configuration keys hold secrets.
#include "engine/config/secret_keys.h"

#include <string>

namespace sweep {

bool is_secret_key(std::string_view key) {
  // Folding ASCII letters alone gives str.lower()'s answer here: the only non-ASCII characters
  // whose lower case holds ASCII letters are U+0130 ("i" + U+0307) and U+212A ("k"), and neither
  // "i" nor "k" occurs in a needle. Other bytes stay as they are and can match no needle.
  std::string lowered(key);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view needle : {"pasw", "password", "enable"}) {
    if (lowered.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace sweep
