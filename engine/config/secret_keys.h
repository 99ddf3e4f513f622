// engine/config/secret_keys.h: which configuration keys hold secrets.
#pragma once

#include <string_view>

namespace sweep {

/// Whether the lower-case form (str.lower()) of the UTF-8 key contains "pasw", "password" or
/// "enable" anywhere.
bool is_secret_key(std::string_view key);

}  // namespace sweep
