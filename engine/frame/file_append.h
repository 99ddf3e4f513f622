// engine/frame/file_append.h: an append to a text file as the runtime's text mode makes it, done
// in one step of platform calls: the bytes that open(path, "a", encoding="utf-8",
// errors="ignore").write(text) puts in the file, and their open, write and close.
#pragma once

#include <string>
#include <string_view>

namespace sweep {

/// A file path in the platform's own form: the file-system encoding of the str on POSIX
/// (os.fsencode), UTF-16 on Windows.
#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

/// Whether `path` holds a NUL, which the platform's open() would take for its end.
bool has_embedded_nul(const NativePath& path);

/// Whether text mode writes a line feed as something else on this platform (CR LF on Windows).
bool text_mode_translates_line_ends();

/// The bytes that text mode writes for `utf8` (the UTF-8 of the text, without the characters
/// UTF-8 cannot carry): each line feed as the platform's line end, everything else unchanged.
std::string text_mode_bytes(std::string_view utf8);

/// How an append ended: `failed` says which step failed (nothing is written when the open
/// fails), `err_no` the platform's errno of that step.
struct AppendResult {
  enum class Failed { nothing, open, write, close };
  Failed failed = Failed::nothing;
  int err_no = 0;
};

/// Opens `path` for appending (created with the permissions open() gives a new file, never
/// inherited by child processes), writes all of `bytes` at its end and closes it, also when the
/// write fails. Touches no Python object, so it runs without the GIL.
AppendResult append_to_file(const NativePath& path, std::string_view bytes);

}  // namespace sweep
