// flashcheck/log_file.h: reading a per-AP log as the runtime's text-mode open() would.
#pragma once

#include <string>
#include <string_view>

namespace flashcheck {

/// A file path in the platform's own form: the file-system encoding of the str on POSIX
/// (os.fsencode), UTF-16 on Windows.
#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

/// Whether `path` holds a NUL, which would cut it short where open() refuses it outright.
inline bool has_embedded_nul(const NativePath& path) {
  return path.find(NativePath::value_type(0)) != NativePath::npos;
}
/// The ValueError of such a path, as open()'s.
inline constexpr const char* kEmbeddedNulMessage = "embedded null byte";

/// The whole content of the file as open(path, "r", encoding="utf-8", errors="ignore").read()
/// gives it, in UTF-8: a view into `buffer`, whose storage is reused from call to call and grows
/// to the largest file read. Throws pyexact::OsError(errno, `shown_name`) where open() or read()
/// fails, EISDIR for a folder as open() reports it.
std::string_view read_log_text(const NativePath& path, const std::string& shown_name,
                               std::string& buffer);

}  // namespace flashcheck
