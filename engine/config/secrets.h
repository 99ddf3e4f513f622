// engine/config/secrets.h: secrets in the configuration: which keys hold them, and the XOR step of
// their scrambled stored form.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sweep {

/// The start of a secret's stored form (ENC_PREFIX at start-up).
inline constexpr std::string_view kStoredSecretPrefix = "ENC::";

/// A key holds a secret when its lower-case form contains one of these anywhere.
inline constexpr std::array<std::string_view, 3> kSecretKeyMarkers = {"pasw", "password", "enable"};

/// Whether the lower-case form (str.lower()) of the UTF-8 key contains a secret marker.
bool is_secret_key(std::string_view key);

/// Each byte of `data` XOR the key byte at the same position modulo the key's length, the key
/// starting again at its first byte for every value. Empty when `data` is empty; nullopt when the
/// key is empty but `data` is not (there is no key byte to combine with).
std::optional<std::string> xor_with_key(std::string_view data, std::string_view key);

}  // namespace sweep
