// pyexact/open_settings.h: how the modules open files through the runtime's open(), and the codec
// names they encode and decode with, in one place.
#pragma once

namespace pyexact {

/// The codec of every text file and every stored secret: the runtime's "utf-8".
inline constexpr const char* kUtf8 = "utf-8";
/// "utf-8" that drops a byte-order mark at the start when reading.
inline constexpr const char* kUtf8Sig = "utf-8-sig";
/// The error handler that drops what the codec cannot take (a lone surrogate, a bad byte).
inline constexpr const char* kIgnoreErrors = "ignore";
/// The error handler that keeps a lone surrogate in its three-byte form.
inline constexpr const char* kSurrogatePass = "surrogatepass";

/// The arguments of open(file, mode[, encoding=...][, errors=...]); a null encoding or error
/// handler is not passed, so the runtime's default applies.
struct OpenSettings {
  const char* mode;
  const char* encoding;
  const char* errors;
};

inline constexpr OpenSettings kReadUtf8Sig{"r", kUtf8Sig, nullptr};
inline constexpr OpenSettings kReadUtf8SigLossy{"r", kUtf8Sig, kIgnoreErrors};
inline constexpr OpenSettings kWriteUtf8{"w", kUtf8, nullptr};
inline constexpr OpenSettings kAppendUtf8{"a", kUtf8, nullptr};
inline constexpr OpenSettings kAppendUtf8Lossy{"a", kUtf8, kIgnoreErrors};
inline constexpr OpenSettings kReadBytes{"rb", nullptr, nullptr};
inline constexpr OpenSettings kWriteBytes{"wb", nullptr, nullptr};

}  // namespace pyexact
