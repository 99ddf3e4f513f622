// engine/config/secrets.cpp: secrets in the configuration.
#include "engine/config/secrets.h"

#include "pyexact/text.h"

namespace sweep {

bool is_secret_key(std::string_view key) {
  // No marker holds a "k" or ends in "i", as contains_lowered asks.
  for (std::string_view marker : kSecretKeyMarkers) {
    if (pyexact::text::contains_lowered(key, marker)) return true;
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
