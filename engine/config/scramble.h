// engine/config/scramble.h: the XOR step of scrambled secret values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sweep {

/// Each byte of `data` XOR the key byte at the same position modulo the key's length, the key
/// starting again at its first byte for every value. Empty when `data` is empty; nullopt when the
/// key is empty but `data` is not (there is no key byte to combine with).
std::optional<std::string> xor_bytes(std::string_view data, std::string_view key);

}  // namespace sweep
