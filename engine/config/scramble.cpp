// engine/config/scramble.cpp: the XOR step of scrambled secret values.
#include "engine/config/scramble.h"

namespace sweep {

std::optional<std::string> xor_bytes(std::string_view data, std::string_view key) {
  if (key.empty() && !data.empty()) return std::nullopt;
  std::string out(data.size(), '\0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    out[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
  }
  return out;
}

}  // namespace sweep
