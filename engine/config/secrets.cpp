// engine/config/secrets.cpp: secrets in the configuration.
#include "engine/config/secrets.h"

namespace sweep {

bool is_secret_key(std::string_view key) {
  // Folding ASCII letters alone gives str.lower()'s answer here: the only non-ASCII characters
  // whose lower case holds ASCII letters are U+0130 ("i" + U+0307) and U+212A ("k"), and neither
  // "i" nor "k" occurs in a marker. Other bytes stay as they are and can match no marker.
  std::string lowered(key);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view marker : kSecretKeyMarkers) {
    if (lowered.find(marker) != std::string::npos) return true;
  }
  return false;
}

std::optional<std::string> xor_with_key(std::string_view data, std::string_view key) {
  if (key.empty() && !data.empty()) return std::nullopt;
  std::string out(data.size(), '\0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    out[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
  }
  return out;
}

}  // namespace sweep
