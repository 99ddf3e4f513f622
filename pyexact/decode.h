// pyexact/decode.h: the text that a text-mode read of the runtime gives for a file's bytes.
#pragma once

#include <string>

namespace pyexact::decode {

/// Turns `bytes` in place into the UTF-8 of the str that open(..., "r", encoding="utf-8",
/// errors="ignore").read() returns for them: byte sequences that are not valid UTF-8 (surrogates,
/// overlong forms and code points above U+10FFFF included) are dropped, then "\r\n" and a lone
/// "\r" become "\n" (universal newlines; a dropped byte between "\r" and "\n" leaves one line
/// end). A leading byte-order mark stays. The result is never longer than the input.
void text_mode_utf8_ignore(std::string& bytes);
/// The same on `size` bytes at `data`; returns the length of the text.
std::size_t text_mode_utf8_ignore(char* data, std::size_t size);

}  // namespace pyexact::decode
