// pyexact/open_specs.h: how the modules open files through the runtime's open(), and the codec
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
struct OpenSpec {
  const char* mode;
  const char* encoding;
  const char* errors;
};

inline constexpr OpenSpec kReadUtf8Sig{"r", kUtf8Sig, nullptr};
inline constexpr OpenSpec kReadUtf8SigLossy{"r", kUtf8Sig, kIgnoreErrors};
inline constexpr OpenSpec kWriteUtf8{"w", kUtf8, nullptr};
inline constexpr OpenSpec kAppendUtf8{"a", kUtf8, nullptr};
inline constexpr OpenSpec kAppendUtf8Lossy{"a", kUtf8, kIgnoreErrors};
inline constexpr OpenSpec kReadBytes{"rb", nullptr, nullptr};
inline constexpr OpenSpec kWriteBytes{"wb", nullptr, nullptr};

}  // namespace pyexact
